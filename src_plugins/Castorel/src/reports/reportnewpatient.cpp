/*
 * Counts the visits with one statement and the new and introduced patients with a second, both
 * into the same set of rows. Blank counts are then set to zero, and the two percentages are worked
 * out last, as shares of the finished visit count. The compare and the report's own chart take the
 * same three columns under slightly different names.
 */
#include "reportnewpatient.h"

#include "gridctrl.h"
#include "recordsetlease.h"

namespace {

// Follows the order of the headers. The three counts must stay next to each other, because Fill
// zeroes them as one range.
enum NewPatientReportColumn {
    kNewReportVisits = 1,
    kNewReportPatients = 2,
    kNewReportIntroduced = 3,
    kNewReportPatientRate = 4,
    kNewReportIntroducedRate = 5
};

} // namespace

CReportNewPatient::CReportNewPatient(QWidget *parent)
    : CCountReport(parent)
{
}

void CReportNewPatient::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetColumns({QStringLiteral("挂号数量"), QStringLiteral("新病人数"), QStringLiteral("介绍人数"),
                QStringLiteral("新病人比例"), QStringLiteral("介绍人比例")},
               90);
    Fill();
}

const QList<CBaseView::Measure> &CReportNewPatient::Measures() const
{
    static const QList<Measure> measures = {{QStringLiteral("挂号数量"), kNewReportVisits},
                                            {QStringLiteral("新病人数"), kNewReportPatients},
                                            {QStringLiteral("介绍人数"), kNewReportIntroduced}};
    return measures;
}

const QList<CBaseView::Measure> &CReportNewPatient::OwnChartMeasures() const
{
    static const QList<Measure> measures = {{QStringLiteral("挂号数"), kNewReportVisits},
                                            {QStringLiteral("新病人数"), kNewReportPatients},
                                            {QStringLiteral("介绍人数"), kNewReportIntroduced}};
    return measures;
}

void CReportNewPatient::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    Grid()->DeleteNonFixedRows();
    CReportRows rows = NewRows();
    WalkStatement(MultipleQueries::kVisits, rs, rows,
                  [&](int row) { rows.AddCount(row, kNewReportVisits, rs.Field("sum").toInt()); });
    WalkStatement(MultipleQueries::kNewPatients, rs, rows, [&](int row) {
        rows.AddCount(row, kNewReportPatients, rs.Field("sum").toInt());
        rows.AddCount(row, kNewReportIntroduced, rs.Field("introduced").toInt());
    });
    rs = CRecordsetLease();
    rows.FillEmptyWithZero(kNewReportVisits, kNewReportIntroduced);
    // With 3 new patients among 12 visits the cell reads 25.00%; the introduced patients are also
    // measured against the visits, not against the new patients.
    WriteRates(kNewReportPatients, -1, kNewReportVisits, kNewReportPatientRate, "%.2f%%");
    WriteRates(kNewReportIntroduced, -1, kNewReportVisits, kNewReportIntroducedRate, "%.2f%%");
    FinishCounts();
}
