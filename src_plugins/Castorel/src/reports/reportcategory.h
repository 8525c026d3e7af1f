// "收费大类统计表": per doctor (the receipt's server), day or month, the
// charged amounts by top charge category, "药品" and "其它", debts repaid
// in the period included, with a row "合计". A refund (original set) counts
// beside the receipt it refunds. Amounts are summed in double.
#pragma once

#include "moneyreport.h"

class CReportCategory : public CMoneyReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportCategory(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;

private:
    void Fill();
    // Adds each record's sum to the column of its category; any record makes its row.
    void AddRecords(CReportRows &rows, class CRecordsetLease &rs, const QString &sql);
};
