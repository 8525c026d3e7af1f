// See labsearchgrid.h.
#include "labsearchgrid.h"

#include "labsearchstore.h"

#include "gridcellcheck.h"
#include "gridctrl.h"

namespace LabSearchGrid {

// Keeps the layout both search pages share: header in row 0, then the results, then one footer
// row. Prepare comes first, and its null result ends the search; SetResultRows must size the grid
// before PutPatient and PutFooter write to it.
CGridCtrl *Prepare(PFN_BUS_SEND busSend, std::span<const ListGridColumn> columns)
{
    CGridCtrl *grid = nullptr;
    BusSend<PM_SEARCH_GET_GRID>(busSend, 0, &grid);
    if (!grid)
        return nullptr;
    grid->DeleteAllItems();
    ListGrid::SetHeader(grid, columns);
    grid->SetRowCount(1);
    grid->Refresh();
    return grid;
}

void SetResultRows(CGridCtrl *grid, int rows, int32_t &pageNumber)
{
    // 37 results need 39 rows: the header, rows 1 to 37 and the footer at row 38.
    grid->SetRowCount(rows + 2);
    // A full page of 100 leaves the number alone, even if nothing follows it; 37 results turn page
    // 2 into 1.
    if (rows < LabSearchStore::kPageRows)
        --pageNumber;
}

void PutPatient(CGridCtrl *grid, int row, const QString &patientId)
{
    grid->SetRowHeight(row, 22);
    grid->SetCellType<CGridCellCheck>(row, 0);
    grid->SetItemMemo(row, 0, patientId);
}

void PutFooter(CGridCtrl *grid, int rows, const QString &caption)
{
    grid->SetItemText(rows + 1, 1, caption);
    grid->SetItemText(rows + 1, 2, QStringLiteral("%1位").arg(rows));
    grid->Refresh();
}

} // namespace LabSearchGrid
