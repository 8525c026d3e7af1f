/*
 * Spreads the visits over one column per hour, taking the hour from the text of the visit's start
 * time. The headers, the cell names and the column of a record all derive from kFirstHour and
 * kLastHour, so the range is changed there alone. Once the rows are counted, Fill zeroes the
 * blanks, adds the total row and draws the chart.
 */
#include "reportpatlogtime.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "visitqueries.h"

namespace {

constexpr int kFirstHour = 8;
constexpr int kLastHour = 20;
// Both ends count: 20 - 8 + 1 = 13.
constexpr int kHourColumns = kLastHour - kFirstHour + 1;

// Both places of %1 take the same hour, padded to two digits: 8 gives "08:00-08:59".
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
        Grid()->SetItemFormat(0, col, kHeaderCellFormat);
    }
    Fill();
}

void CReportPatlogTime::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    CReportRows rows = NewRows();
    const int found = rs.Query(VisitQueries::VisitTimes(GetKind(), BuildDateCondition(QStringLiteral("start_patient"), 2),
                                                        BuildDoctorCondition(QStringLiteral("doctor"))));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const QString startPatient = rs.Field("start_patient");
        const int row = rows.RowOf(rs.Field("doctor"), startPatient);
        // A visit before 08:00 or from 21:00 on makes its row but counts nowhere.
        bool isHour = false;
        // The hour is the two characters from position 11 of a "yyyy-MM-dd hh:mm" text: "14" goes
        // to column 14 - 8 + 1 = 7. A text that ends earlier fails the number or the length test.
        const int hour = startPatient.mid(11, 2).toInt(&isHour);
        if (isHour && hour >= kFirstHour && hour <= kLastHour && startPatient.mid(11, 2).size() == 2)
            rows.AddCount(row, hour - kFirstHour + 1, rs.Field("sum").toInt());
    }
    rows.FillEmptyWithZero(1, kHourColumns);
    AppendTotalRow(kHourColumns, kHourColumns + 1);
    Grid()->Refresh();
    DrawColumns(kHourColumns);
}

void CReportPatlogTime::InitChart(CGraph *chart)
{
    InitCountChart(chart);
}

int CReportPatlogTime::GetMaxValue() const
{
    QList<int> columns;
    for (int col = 1; col <= kHourColumns; ++col)
        columns << col;
    // Stops at DataEnd as FillChart does, so the scale is taken from the same rows that are drawn.
    return MaxCellValue(columns, DataEnd());
}

void CReportPatlogTime::FillChart(CGraph *chart) const
{
    AddRowsAsLegends(chart, ColumnMeasures(kHourColumns), DataEnd());
}
