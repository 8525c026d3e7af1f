// "来电显示查询": the calls the phone box identified on the days, in the
// order they came. Run modally.
#pragma once

#include "statisticframe.h"

class CDlgCaller : public CStatisticFrame {
    Q_OBJECT

public:
    explicit CDlgCaller();

    void Run() override;

protected:
    // A call is nobody's row to select.
    QString PatientOfRow(int) const override { return QString(); }
};
