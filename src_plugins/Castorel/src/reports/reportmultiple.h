// "综合统计表": per doctor, day or month the visits, new patients, first
// visits with the asked-for doctor, appointments and missed ones, the
// receivable and received amounts of valid receipts and the receivable of
// voided ones, with a row "合计". Amounts are summed in double; the chart
// shows the five counts.
#pragma once

#include "countreport.h"

class CRecordsetLease;

class CReportMultiple : public CCountReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportMultiple(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;
    const QList<Measure> &Measures() const override;

private:
    void Fill();
    void AddRecord(MultipleQueries::Statement statement, CRecordsetLease &rs, CReportRows &rows, int row);
    void Finish();
};
