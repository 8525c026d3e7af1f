// "首诊检查统计": the first examinations of the days with doctor, assistant
// and the patient's contact data, the kind of that day's registration and
// whether the patient's record was created that day.
#pragma once

#include "statisticframe.h"

#include <QHash>
#include <QList>
#include <QStringList>

class CDlg_Statistic_FExam : public CStatisticFrame {
    Q_OBJECT

public:
    explicit CDlg_Statistic_FExam();

    void Run() override;

private:
    void FillVisitKinds(IDbRecordset *rs, const QHash<QString, QList<int>> &rows, const QStringList &patients);
};
