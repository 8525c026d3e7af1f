/*
 * Fills and charts the count reports from the grid. CountRecords and WalkStatement turn query
 * records into rows, WriteRates derives percentages from finished counts, and FinishCounts comes
 * last because its chart is drawn from the cells. The axis and the compare read the same cells
 * through Measures.
 */
#include "countreport.h"

#include "gridctrl.h"
#include "recordsetlease.h"

CCountReport::CCountReport(QWidget *parent)
    : CBaseView(parent)
{
}

void CCountReport::InitChart(CGraph *chart)
{
    InitCountChart(chart);
}

int CCountReport::GetMaxValue() const
{
    QList<int> columns;
    for (const Measure &measure : Measures())
        columns << measure.second;
    return MaxCellValue(columns, DataEnd());
}

void CCountReport::FillChart(CGraph *chart) const
{
    AddRowsAsLegends(chart, Measures(), DataEnd());
}

void CCountReport::FinishCounts()
{
    Grid()->Refresh();
    DrawMeasures(OwnChartMeasures(), DataEnd());
}

void CCountReport::CountRecords(CRecordsetLease &rs, int found, CReportRows &rows, const char *dateField,
                                const std::function<int(CRecordsetLease &)> &columnOf)
{
    // Stops at the reported count or at the end of the records, whichever comes first; a count of
    // 0 or less adds nothing.
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const int row = rows.RowOf(rs.Field("doctor"), rs.Field(dateField));
        rows.AddCount(row, columnOf(rs), rs.Field("sum").toInt());
    }
}

void CCountReport::WriteRates(int partCol, int restCol, int totalCol, int rateCol, const char *format)
{
    CGridCtrl *grid = Grid();
    // Runs to the last row, a total row included, so its rate comes from the summed counts if that
    // row was appended before.
    for (int row = FirstDataRow(); row < grid->GetRowCount(); ++row) {
        const double part = grid->GetItemText(row, partCol).toDouble();
        double total = grid->GetItemText(row, totalCol).toDouble();
        // A negative restCol means the total is already in totalCol. Otherwise part 3 and rest 9
        // write a total of 12 and a rate of 25.
        if (restCol >= 0) {
            total = part + grid->GetItemText(row, restCol).toDouble();
            grid->SetItemText(row, totalCol, QString::asprintf("%.0f", total));
        }
        if (total > 0.01)
            grid->SetItemText(row, rateCol, QString::asprintf(format, part * 100 / total));
    }
}

void CCountReport::WalkStatement(MultipleQueries::Statement statement, CRecordsetLease &rs, CReportRows &rows,
                                 const std::function<void(int row)> &add)
{
    using namespace MultipleQueries;
    const int found = rs.Query(Text(statement, GetKind(),
                                    BuildDateCondition(QLatin1String(DateColumn(statement)), DateFormat(statement)),
                                    BuildDoctorCondition(QLatin1String(DoctorColumn(statement))), NowText()));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        QString day = rs.Field(DateColumn(statement));
        // Format 1 dates come without dashes and are converted before the row lookup.
        if (DateFormat(statement) == 1)
            day = CReportRows::DashedDay(day);
        add(rows.RowOf(rs.Field(DoctorColumn(statement)), day));
    }
}
