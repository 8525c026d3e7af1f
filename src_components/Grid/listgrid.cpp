// Set-up of the read-only list grids.
#include "listgrid.h"

#include "gridctrl.h"
#include "gridmgr.h"

namespace ListGrid {

void SetLook(CGridCtrl *grid, CGridMgr *mgr)
{
    // Grid and manager are pointed at each other before the style is set. With a null mgr the
    // grid's manager is left as it was and only the colour and the two modes change.
    if (mgr) {
        mgr->SetGridCtrl(grid);
        grid->SetGridMgr(mgr);
        mgr->SetGridStyle(kListStyle);
    }
    grid->SetBkColor(Qt::white);
    grid->SetListMode(true);
    grid->SetEditable(false);
}

void SetHeaderSize(CGridCtrl *grid, int count)
{
    grid->SetColumnCount(count);
    grid->SetFixedRowCount(1);
}

void SetHeaderCell(CGridCtrl *grid, int col, const QString &header, int width)
{
    grid->SetItemText(0, col, header);
    grid->SetColumnWidth(col, width);
    grid->SetItemFormat(0, col, kHeaderFormat);
}

} // namespace ListGrid
