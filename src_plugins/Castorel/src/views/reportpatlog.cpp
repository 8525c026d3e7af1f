/*
 * Counts visits into first and return visits per doctor, day or month, and derives their total and
 * the share of first visits. OnInitialUpdate sets the columns and calls Fill, which leases a
 * recordset, adds each record to the row its key finds, and puts zeros into empty count cells.
 * WriteTotals then reads those cells back, so it has to follow the counting, and the chart is
 * drawn last from the finished grid.
 */
#include "reportpatlog.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "visitqueries.h"

namespace {

enum PatlogColumn { kPatlogVisits = 1, kPatlogFirst = 2, kPatlogReturn = 3, kPatlogRate = 4 };

const QList<CBaseView::Measure> &PatlogMeasures()
{
    static const QList<CBaseView::Measure> measures = {{QStringLiteral("挂号数量"), kPatlogVisits},
                                                       {QStringLiteral("初诊数"), kPatlogFirst},
                                                       {QStringLiteral("复诊数"), kPatlogReturn}};
    return measures;
}

} // namespace

CReportPatlog::CReportPatlog(QWidget *parent)
    : CBaseView(parent)
{
}

void CReportPatlog::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetColumns({QStringLiteral("挂号数量"), QStringLiteral("初诊数量"), QStringLiteral("复诊数"), QStringLiteral("初诊率")},
               90);
    Fill();
}

void CReportPatlog::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    const int kind = GetKind();
    CReportRows rows = NewRows();
    // Months get their rows before the query because RowOf does not make one for a month; a month
    // without visits thus still shows.
    if (kind == ReportFilter::kByMonth)
        rows.AddMonthRows(Filter().begin, Filter().end);
    const int found = rs.Query(VisitQueries::FirstAndReturnVisits(kind, BuildDateCondition(QStringLiteral("start_patient"), 2),
                                                                  BuildDoctorCondition(QStringLiteral("doctor"))));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const int col = rs.Field("bOrigin").toInt() != 0 ? kPatlogFirst : kPatlogReturn;
        // The row is -1 for a record that belongs to none, such as one of a doctor without a name;
        // AddCount ignores it.
        const int row = rows.RowOf(rs.Field("doctor"), rs.Field("start_patient"));
        // By doctor a record is a sum per kind of visit; kinds other than 0 and 1 add up.
        rows.AddCount(row, col, kind == ReportFilter::kByDoctor ? rs.Field("sum").toInt() : 1);
    }
    rows.FillEmptyWithZero(kPatlogFirst, kPatlogReturn);
    WriteTotals();
    Grid()->Refresh();
    DrawMeasures(PatlogMeasures(), Grid()->GetRowCount());
}

void CReportPatlog::WriteTotals()
{
    CGridCtrl *grid = Grid();
    for (int row = FirstDataRow(); row < grid->GetRowCount(); ++row) {
        const double first = grid->GetItemText(row, kPatlogFirst).toDouble();
        const double total = first + grid->GetItemText(row, kPatlogReturn).toDouble();
        grid->SetItemText(row, kPatlogVisits, QString::asprintf("%.0f", total));
        // With 2 first and 1 return visit the total is "3" and the rate 200 / 3, shown as "67%". A
        // row without visits gets the total "0" and keeps an empty rate, which also avoids
        // dividing by zero.
        if (total > 0.01)
            grid->SetItemText(row, kPatlogRate, QString::asprintf("%.0f%%", first * 100 / total));
    }
}

void CReportPatlog::InitChart(CGraph *chart)
{
    chart->SetYAxisLabel(QStringLiteral("单位：人次"));
    chart->SetLegendFontSize(14);
    chart->SetXTickFontSize(14);
}

int CReportPatlog::GetMaxValue() const
{
    return MaxCellValue({kPatlogVisits, kPatlogFirst, kPatlogReturn, kPatlogRate}, Grid()->GetRowCount());
}

void CReportPatlog::FillChart(CGraph *chart) const
{
    AddRowsAsLegends(chart, PatlogMeasures(), Grid()->GetRowCount());
}
