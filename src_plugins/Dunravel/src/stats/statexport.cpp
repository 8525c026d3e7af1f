// See statexport.h.
#include "statexport.h"

#include "gridctrl.h"
#include "gridmgr.h"

#include <QStringList>

namespace StatExport {

bool ExportWithTeeth(CGridCtrl *grid, CGridMgr *mgr, int toothColumn)
{
    // A tooth cell shows its own reading of the tokens while it has them,
    // so they step aside for the export.
    const int first = grid->GetFixedRowCount();
    QStringList tokens;
    for (int row = first; row < grid->GetRowCount(); ++row) {
        tokens << grid->GetCellName(row, toothColumn);
        grid->SetItemText(row, toothColumn, QString(tokens.last()).replace(QLatin1Char('*'), QLatin1Char(' ')));
        grid->SetCellName(row, toothColumn, QString());
    }
    const bool written = mgr->ExportToExcel();
    for (int row = first; row < grid->GetRowCount(); ++row) {
        grid->SetCellName(row, toothColumn, tokens[row - first]);
        grid->SetItemText(row, toothColumn, QString());
    }
    return written;
}

} // namespace StatExport
