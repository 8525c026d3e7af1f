/*
 * Spreads receipts and repayments over one column per charge category. The columns are made at run
 * time from the categories the bus returns plus two fixed ones, and each header cell keeps its
 * category id as its name. AddRecords finds an amount's column by that name, so the headers must
 * be complete before Fill runs.
 */
#include "reportcategory.h"

#include "chargequeries.h"
#include "gridctrl.h"
#include "recordsetlease.h"

CReportCategory::CReportCategory(QWidget *parent)
    : CMoneyReport(parent)
{
}

void CReportCategory::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    ID_NAME_LIST categories;
    if (ModuleBus())
        ::BusSend<PM_CHARGE_LIST_CATEGORIES>(ModuleBus(), 0, &categories);
    categories.push_back({QStringLiteral("0"), QStringLiteral("药品")});
    categories.push_back({QStringLiteral("1"), QStringLiteral("其它")});
    QStringList headers;
    for (const ID_NAME_REF &category : categories)
        headers << category.name;
    SetColumns(headers, 80);
    Grid()->SetColumnWidth(0, 90);
    int col = 1;
    // Starts at column 1 and follows the order of the headers, so each id lands on its own
    // category's column.
    for (const ID_NAME_REF &category : categories)
        Grid()->SetCellName(0, col++, category.id);
    for (col = 0; col < Grid()->GetColumnCount(); ++col)
        Grid()->SetItemFormat(0, col, kHeaderCellFormat);
    Fill();
}

void CReportCategory::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    // Text that is no number, empty included, reads as 0 and so as not compact.
    QString compact;
    ::BusSend<PM_SETTING_GET>(ModuleBus(), "ChargeCompact", &compact);
    CReportRows rows = NewRows();
    const QString dates = BuildDateCondition(QStringLiteral("date"), 1);
    const QString doctors = BuildDoctorCondition(QStringLiteral("Server"));
    AddRecords(rows, rs, ChargeQueries::CategoryTotals(GetKind(), compact.toInt() != 0, dates, doctors));
    // Goes into the same rows, so repayments add to the category amounts already there.
    AddRecords(rows, rs, ChargeQueries::RepaymentTotals(GetKind(), dates, doctors));
    rs = CRecordsetLease();
    FinishAmounts();
}

void CReportCategory::AddRecords(CReportRows &rows, CRecordsetLease &rs, const QString &sql)
{
    // A clinic's own category may have the id of a fixed column ("1", the
    // seeded 洁治费): the first column of an id takes its amounts, as in the
    // charge module's category statistics.
    QHash<QString, int> columnOf;
    for (int col = 1; col < Grid()->GetColumnCount(); ++col) {
        const QString id = Grid()->GetCellName(0, col);
        // With clinic categories 5 and 1, columns 1 to 4 have the ids 5, 1, 0, 1; amounts of "1"
        // go to column 2, and column 4 gets none.
        if (!columnOf.contains(id))
            columnOf.insert(id, col);
    }
    const int found = rs.Query(sql);
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const int row = RowOfRecord(rows, rs);
        // An amount whose category has no column is left out.
        const int col = columnOf.value(rs.Field("category"), -1);
        if (col > 0)
            rows.AddAmount(row, col, rs.Field("sum").toDouble());
    }
}
