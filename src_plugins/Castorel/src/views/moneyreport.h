// What the two money reports share: the chart in yuan with a legend per
// amount column, the axis over every amount but the total row, and the row
// of a receipt record (its server, or its eight-digit day made "2015-05-14").
#pragma once

#include "baseview.h"

class CRecordsetLease;

class CMoneyReport : public CBaseView {
    Q_OBJECT
public:
    explicit CMoneyReport(QWidget *parent = nullptr);

    void InitChart(CGraph *chart) override;
    int GetMaxValue() const override;
    void FillChart(CGraph *chart) const override;

protected:
    static int RowOfRecord(CReportRows &rows, CRecordsetLease &rs);
    // The total row, the grid refreshed and the report's own chart.
    void FinishAmounts();
};
