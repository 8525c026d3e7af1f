// What the reports of visit and appointment counts share: the chart in
// "人次" with a legend per measure, the axis over the measures' columns and
// the compare's legend per data row; a total row "合计" is left out of both.
#pragma once

#include "baseview.h"
#include "multiplequeries.h"

#include <functional>

class CRecordsetLease;

class CCountReport : public CBaseView {
    Q_OBJECT
public:
    explicit CCountReport(QWidget *parent = nullptr);

    void InitChart(CGraph *chart) override;
    int GetMaxValue() const override;
    void FillChart(CGraph *chart) const override;

protected:
    // The measures in legend order.
    virtual const QList<Measure> &Measures() const = 0;
    // The measures of the report's own chart, the same unless a report names them otherwise.
    virtual const QList<Measure> &OwnChartMeasures() const { return Measures(); }
    // Adds each record's "sum" to its row, into the column columnOf gives for the record.
    void CountRecords(CRecordsetLease &rs, int found, CReportRows &rows, const char *dateField,
                      const std::function<int(CRecordsetLease &)> &columnOf);
    // Runs a statement of MultipleQueries and hands each record's row (-1
    // for none) to add, with the record current.
    void WalkStatement(MultipleQueries::Statement statement, CRecordsetLease &rs, CReportRows &rows,
                       const std::function<void(int row)> &add);
    // rateCol = part × 100 / total in format, empty for a total of 0. With a
    // rest column the total is part + rest, written to totalCol ("%.0f").
    void WriteRates(int partCol, int restCol, int totalCol, int rateCol, const char *format);
    // Refreshes the grid and draws the report's own chart.
    void FinishCounts();
};
