/*
 * Runs the statements of MultipleQueries one after another through one recordset lease and into
 * one set of rows, so that different queries fill different columns of the same grid. AddRecord
 * chooses the columns by statement. Finish then completes the appointment count, fills blank
 * cells, adds the total row and last of all puts the currency sign on the amounts.
 */
#include "reportmultiple.h"

#include "bookingqueries.h"

#include "gridctrl.h"
#include "recordsetlease.h"

namespace {

// The values are grid columns and follow the order of the headers in OnInitialUpdate. The three
// amounts must stay together at the end, because Finish treats every column from
// kMultipleReceivable to kMultipleVoided as money.
enum MultipleColumn {
    kMultipleVisits = 1,
    kMultipleNew = 2,
    kMultipleAsked = 3,
    kMultipleBookings = 4,
    kMultipleMissed = 5,
    kMultipleReceivable = 6,
    kMultipleReceived = 7,
    kMultipleVoided = 8
};

} // namespace

CReportMultiple::CReportMultiple(QWidget *parent)
    : CCountReport(parent)
{
}

void CReportMultiple::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetColumns({QStringLiteral("挂号总数"), QStringLiteral("新病人数"), QStringLiteral("初诊点诊数"),
                QStringLiteral("预约总数"), QStringLiteral("预约未到数"), QStringLiteral("累计应收"),
                QStringLiteral("累计实收"), QStringLiteral("合计作废")},
               90);
    Fill();
}

const QList<CBaseView::Measure> &CReportMultiple::Measures() const
{
    static const QList<Measure> measures = {
        {QStringLiteral("挂号总数"), kMultipleVisits},   {QStringLiteral("新病人数"), kMultipleNew},
        {QStringLiteral("初诊点诊数"), kMultipleAsked},  {QStringLiteral("预约总数"), kMultipleBookings},
        {QStringLiteral("预约未到数"), kMultipleMissed}};
    return measures;
}

void CReportMultiple::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    Grid()->DeleteNonFixedRows();
    CReportRows rows = NewRows();
    // Relies on the statements being numbered without a gap from kVisits up to kStatementCount.
    for (int statement = MultipleQueries::kVisits; statement < MultipleQueries::kStatementCount; ++statement) {
        const auto which = MultipleQueries::Statement(statement);
        WalkStatement(which, rs, rows, [&](int row) { AddRecord(which, rs, rows, row); });
    }
    rs = CRecordsetLease();
    Finish();
}

void CReportMultiple::AddRecord(MultipleQueries::Statement statement, CRecordsetLease &rs, CReportRows &rows, int row)
{
    using namespace MultipleQueries;
    const int count = rs.Field("sum").toInt();
    switch (statement) {
    case kVisits:
        rows.AddCount(row, kMultipleVisits, count);
        rows.AddCount(row, kMultipleAsked, rs.Field("asked").toInt());
        break;
    case kNewPatients: rows.AddCount(row, kMultipleNew, count); break;
    // A record goes to one of the two columns, never both, and Finish adds them up: 7 kept and 2
    // missed are shown as 9 and 2.
    case kBookings:
        rows.AddCount(row, rs.Field("missed").toInt() == BookingQueries::kMissed ? kMultipleMissed : kMultipleBookings,
                      count);
        break;
    case kReceipts:
        // Here "sum" is an amount and is read again as a double, since toInt gives 0 for a text
        // such as "12.50".
        rows.AddAmount(row, kMultipleReceivable, rs.Field("sum").toDouble());
        rows.AddAmount(row, kMultipleReceived, rs.Field("fact").toDouble());
        rows.AddAmount(row, kMultipleVoided, rs.Field("voided").toDouble());
        break;
    default: break;
    }
}

void CReportMultiple::Finish()
{
    CGridCtrl *grid = Grid();
    for (int row = FirstDataRow(); row < grid->GetRowCount(); ++row) {
        // "预约总数" counts the missed appointments too.
        grid->SetItemText(row, kMultipleBookings,
                          QString::number(CReportRows::CellValue(grid, row, kMultipleBookings) +
                                          CReportRows::CellValue(grid, row, kMultipleMissed)));
        for (int col = kMultipleVisits; col <= kMultipleVoided; ++col)
            if (grid->GetItemText(row, col).isEmpty())
                grid->SetItemText(row, col, col >= kMultipleReceivable ? QStringLiteral("0.00") : QStringLiteral("0"));
    }
    // The totals are made while the cells are still plain numbers. The loop below asks for the row
    // count anew, so the total row gets its sign too.
    AppendTotalRow(kMultipleVoided, kMultipleReceivable);
    for (int row = FirstDataRow(); row < grid->GetRowCount(); ++row)
        for (int col = kMultipleReceivable; col <= kMultipleVoided; ++col) {
            grid->SetItemText(row, col, QStringLiteral("￥") + grid->GetItemText(row, col));
            grid->SetItemFormat(row, col, kAmountCellFormat);
        }
    FinishCounts();
}
