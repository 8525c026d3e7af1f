// What the reports of visit and appointment counts share: the chart in
// "人次" with a legend per measure, the axis over the measures' columns and
// the compare's legend per data row.
#pragma once

#include "baseview.h"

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
    // Adds each record of a statement to its row: by doctor the record's
    // "sum", else 1, into the column columnOf gives for the record.
    void CountRecords(CRecordsetLease &rs, int found, CReportRows &rows, const char *dateField,
                      const std::function<int(CRecordsetLease &)> &columnOf);
    // rateCol = part × 100 / total in format, empty for a total of 0. With a
    // rest column the total is part + rest, written to totalCol ("%.0f").
    void WriteRates(int partCol, int restCol, int totalCol, int rateCol, const char *format);
    // Refreshes the grid and draws the report's own chart.
    void FinishCounts();
};
