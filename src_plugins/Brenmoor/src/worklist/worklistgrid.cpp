/*
 * Prepares a grid down to its header row alone, and finds a data row by linear search over its
 * hidden cell names.
 */
#include "worklistgrid.h"

#include "gridctrl.h"
#include "listgrid.h"

void SetupListColumns(CGridCtrl *grid, const QList<LIST_COLUMN> &columns, int rowHeight, bool headerSort,
                      int fixedColumns)
{
    grid->SetHeaderSort(headerSort);
    grid->SetRowCount(1);
    ListGrid::SetHeader(grid, columns);
    grid->SetFixedColumnCount(fixedColumns);
    grid->SetDefCellHeight(rowHeight);
    grid->SetRowHeight(0, rowHeight);
}

int FindNamedRow(const CGridCtrl *grid, int col, const QString &id)
{
    // Without this, an empty id would match the first row whose cell has an empty name.
    if (id.isEmpty())
        return -1;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        if (grid->GetCellName(row, col) == id)
            return row;
    return -1;
}
