#include "moneyreport.h"

#include "gridctrl.h"
#include "recordsetlease.h"

CMoneyReport::CMoneyReport(QWidget *parent)
    : CBaseView(parent)
{
}

void CMoneyReport::InitChart(CGraph *chart)
{
    chart->SetYAxisLabel(QStringLiteral("单位：元"));
    chart->SetLegendFontSize(14);
    chart->SetXTickFontSize(14);
}

int CMoneyReport::GetMaxValue() const
{
    QList<int> columns;
    for (int col = 1; col < Grid()->GetColumnCount(); ++col)
        columns << col;
    return MaxCellValue(columns, DataEnd());
}

void CMoneyReport::FillChart(CGraph *chart) const
{
    AddRowsAsLegends(chart, ColumnMeasures(Grid()->GetColumnCount() - 1), DataEnd());
}

int CMoneyReport::RowOfRecord(CReportRows &rows, CRecordsetLease &rs)
{
    const QString day = rs.Field("date");
    const QString dashed = day.left(4) + QLatin1Char('-') + day.mid(4, 2) + QLatin1Char('-') + day.mid(6, 2);
    return rows.RowOf(rs.Field("Server"), dashed);
}

void CMoneyReport::FinishAmounts()
{
    const int lastCol = Grid()->GetColumnCount() - 1;
    AppendTotalRow(lastCol, true);
    Grid()->Refresh();
    DrawColumns(lastCol);
}
