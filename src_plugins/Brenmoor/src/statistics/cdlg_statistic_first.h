// "初诊点诊、流失分析": the first-visit registrations of the days, "点诊"
// when the patient asked for the doctor who saw him, and "流失" when he paid
// nothing that day; the counts of both in the totals row.
#pragma once

#include "statisticframe.h"

#include <QHash>
#include <QList>
#include <QStringList>

class CDlg_Statistic_First : public CStatisticFrame {
    Q_OBJECT

public:
    explicit CDlg_Statistic_First();

    void Run() override;

private:
    void ClearPaid(IDbRecordset *rs, const QHash<QString, int> &rows, const QStringList &patients);
    void AddTotals();
};
