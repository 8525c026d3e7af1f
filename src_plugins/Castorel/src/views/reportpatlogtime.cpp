/*
 * Spreads visits over one column per hour of the day, with a row per doctor, day or month and a
 * closing row of sums. OnInitialUpdate builds the hour headers first, since Fill and HourMeasures
 * read the series names back from them. Fill counts, writes zeros, appends the sums and then draws
 * the chart. The sums stand in the same grid as the data, so the axis and both charts stop at
 * DataEnd to leave them out.
 */
#include "reportpatlogtime.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "visitqueries.h"

namespace {

constexpr int kFirstHour = 8;
constexpr int kLastHour = 20;
// Both ends count: 20 - 8 + 1 = 13 columns, at grid columns 1 to 13 beside the row names in column
// 0.
constexpr int kHourColumns = kLastHour - kFirstHour + 1;

// One arg call fills both markers, padded to two digits: 8 gives "08:00-08:59".
QString HourHeader(int hour)
{
    return QStringLiteral("%1:00-%1:59").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace

CReportPatlogTime::CReportPatlogTime(QWidget *parent)
    : CBaseView(parent)
{
}

void CReportPatlogTime::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    QStringList headers;
    for (int hour = kFirstHour; hour <= kLastHour; ++hour)
        headers << HourHeader(hour);
    SetColumns(headers, 90);
    for (int col = 1; col <= kHourColumns; ++col) {
        Grid()->SetCellName(0, col, QStringLiteral("%1").arg(kFirstHour + col - 1, 2, 10, QLatin1Char('0')));
        Grid()->SetItemFormat(0, col, 0x25);
    }
    Fill();
}

void CReportPatlogTime::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    CReportRows rows = NewRows();
    if (GetKind() == ReportFilter::kByMonth)
        rows.AddMonthRows(Filter().begin, Filter().end);
    const int found = rs.Query(VisitQueries::VisitTimes(BuildDateCondition(QStringLiteral("start_patient"), 2),
                                                        BuildDoctorCondition(QStringLiteral("doctor"))));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const QString startPatient = rs.Field("start_patient");
        const int row = rows.RowOf(rs.Field("doctor"), startPatient);
        // A visit before 08:00 or from 21:00 on makes its row but counts nowhere.
        bool isHour = false;
        // Characters 11 and 12 of "2015-05-02 09:00:00" are the hour, "09", which goes to column 9
        // - 8 + 1 = 2. The size check below refuses a text cut off after one digit.
        const int hour = startPatient.mid(11, 2).toInt(&isHour);
        if (isHour && hour >= kFirstHour && hour <= kLastHour && startPatient.mid(11, 2).size() == 2)
            rows.AddCount(row, hour - kFirstHour + 1, 1);
    }
    rows.FillEmptyWithZero(1, kHourColumns);
    AppendTotalRow();
    Grid()->Refresh();

    CGraph *graph = Graph();
    InitChart(graph);
    SetTickRange(graph, GetMaxValue());
    for (int col = 1; col <= kHourColumns; ++col) {
        const int index = graph->GetLegendCount();
        graph->SetLegend(index, Grid()->GetItemText(0, col));
        graph->SetColor(index, GetSeriesColor(index));
        // The header cell remembers the legend index of its column; the loop below reads it back
        // to add each value to the right series.
        Grid()->SetItemData(0, col, index);
    }
    for (int row = FirstDataRow(); row < DataEnd(); ++row)
        for (int col = 1; col <= kHourColumns; ++col)
            graph->AddData(Grid()->GetItemText(row, 0), int(Grid()->GetItemData(0, col)),
                           CReportRows::CellValue(Grid(), row, col));
}

void CReportPatlogTime::AppendTotalRow()
{
    CGridCtrl *grid = Grid();
    // Taken before the insertion, so the sums run over the data rows and not over the new row
    // itself.
    const int end = grid->GetRowCount();
    const int total = grid->InsertRow(QStringLiteral("合计"));
    for (int col = 1; col <= kHourColumns; ++col) {
        int sum = 0;
        for (int row = FirstDataRow(); row < end; ++row)
            sum += CReportRows::CellValue(grid, row, col);
        grid->SetItemText(total, col, QString::number(sum));
    }
}

// The end of the data rows, exclusive. The row of sums is known by its text in column 0: with one
// fixed row, three data rows and the sums, 5 rows give 4. Before AppendTotalRow has run it is the
// plain row count.
int CReportPatlogTime::DataEnd() const
{
    const int count = Grid()->GetRowCount();
    if (count > FirstDataRow() && Grid()->GetItemText(count - 1, 0) == QStringLiteral("合计"))
        return count - 1;
    return count;
}

QList<CBaseView::Measure> CReportPatlogTime::HourMeasures() const
{
    QList<Measure> measures;
    for (int col = 1; col <= kHourColumns; ++col)
        measures.append({Grid()->GetItemText(0, col), col});
    return measures;
}

void CReportPatlogTime::InitChart(CGraph *chart)
{
    chart->SetYAxisLabel(QStringLiteral("单位：人次"));
    chart->SetLegendFontSize(14);
    chart->SetXTickFontSize(14);
}

int CReportPatlogTime::GetMaxValue() const
{
    QList<int> columns;
    for (int col = 1; col <= kHourColumns; ++col)
        columns << col;
    return MaxCellValue(columns, DataEnd());
}

void CReportPatlogTime::FillChart(CGraph *chart) const
{
    AddRowsAsLegends(chart, HourMeasures(), DataEnd());
}
