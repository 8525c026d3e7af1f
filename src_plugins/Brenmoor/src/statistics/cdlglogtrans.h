// "转诊记录": the patients handed from one doctor to another during a visit,
// of the days and of one handing-over doctor, with their count.
// Kept for the whole run: closing only hides it.
#pragma once

#include "statisticframe.h"

class CDlgLogTrans : public CStatisticFrame {
    Q_OBJECT

public:
    explicit CDlgLogTrans();

    void Run() override;

protected:
    QString PatientOfRow(int row) const override;
};
