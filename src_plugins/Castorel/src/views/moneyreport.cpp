/*
 * Charts and totals the money reports, treating each column after the first as an amount.
 * FinishAmounts runs once the records are in the grid, as both the sums and the chart read its
 * cells.
 */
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
    return rows.RowOf(rs.Field("Server"), CReportRows::DashedDay(rs.Field("date")));
}

void CMoneyReport::FinishAmounts()
{
    const int lastCol = Grid()->GetColumnCount() - 1;
    // First amount column 1 formats every sum with two decimals. DrawColumns afterwards stops at
    // DataEnd, so the total is not charted.
    AppendTotalRow(lastCol, 1);
    Grid()->Refresh();
    DrawColumns(lastCol);
}
