// The sheet and line lists of the stock sheet views.
#include "sheetlists.h"

#include "gridctrl.h"

namespace SheetLists {

namespace {

// Builds the two list grids and fills one from the other: a selection change among the sheets
// hands its row to the caller's callback, and ShowLines turns a row into a sheet id and puts that
// sheet's lines in the lines grid.
constexpr int kLinesId = 2001;
constexpr int kSheetsId = 3000;

} // namespace

Lists Create(QWidget *parent, const QList<StoreListGrid::Column> &lineColumns,
             const QList<StoreListGrid::Column> &sheetColumns, bool sortSheets, std::function<void(int row)> picked)
{
    Lists lists{StoreListGrid::Create(parent, kLinesId, lineColumns, false),
                StoreListGrid::Create(parent, kSheetsId, sheetColumns, sortSheets)};
    // With parent as the context object, Qt drops the connection once parent is gone, so picked is
    // not called after that.
    QObject::connect(lists.sheets, &CGridCtrl::notify, parent, [picked = std::move(picked)](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            picked(nm.iRow);
    });
    return lists;
}

void ShowLines(PFN_BUS_SEND busSend, const Lists &lists, int row,
               const std::function<QStringList(const StockQueries::SheetLine &)> &texts)
{
    const QString sheetId = row > 0 ? lists.sheets->GetCellName(row, 0) : QString();
    if (sheetId.isEmpty())
        return;
    QList<StockQueries::SheetLine> lines;
    if (!StockQueries::LinesOfSheet(busSend, sheetId, &lines))
        return;
    // The old rows go only now, after the read has succeeded.
    lists.lines->DeleteNonFixedRows();
    for (const StockQueries::SheetLine &line : lines)
        StoreListGrid::AppendRow(lists.lines, texts(line));
    lists.lines->Refresh();
}

} // namespace SheetLists
