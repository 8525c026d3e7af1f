/*
 * Tells patient rows from others by the type of their column 0 cell, so a row without a check box
 * is passed over or answered with an empty id.
 */
#include "findrows.h"

#include "gridcellcheck.h"
#include "gridctrl.h"

namespace FindRows {

QStringList Chosen(const CGridCtrl &grid)
{
    QStringList ids;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const auto *box = grid.GetCellAs<CGridCellCheck>(row, 0);
        // A highlighted row counts even when unticked, and one both ticked and selected is added
        // once.
        if (box && (box->GetCheck() || grid.IsCellSelected(row, 0)))
            ids << grid.GetItemMemo(row, 0);
    }
    return ids;
}

void TickAll(CGridCtrl &grid, bool ticked)
{
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        if (auto *box = grid.GetCellAs<CGridCellCheck>(row, 0))
            box->SetCheck(ticked);
    }
    grid.Refresh();
}

QString PatientOf(const CGridCtrl &grid, int row)
{
    if (row < 1 || !grid.GetCellAs<CGridCellCheck>(row, 0))
        return {};
    return grid.GetItemMemo(row, 0);
}

} // namespace FindRows
