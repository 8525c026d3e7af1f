// A test's click on a grid cell: the selection notice the grid sends when the
// user moves onto the cell.
#pragma once

#include "gridctrl.h"

inline void SelectGridCell(CGridCtrl *grid, int row, int column)
{
    NM_GRIDVIEW nm;
    nm.code = GVN_SELCHANGED;
    nm.iRow = row;
    nm.iColumn = column;
    emit grid->notify(nm);
}
