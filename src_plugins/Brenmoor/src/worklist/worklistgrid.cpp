#include "worklistgrid.h"

#include "gridctrl.h"

namespace {

// Centred horizontally and vertically, one line.
constexpr unsigned kHeaderFormat = 0x25;

} // namespace

void SetupListColumns(CGridCtrl *grid, const QList<LIST_COLUMN> &columns, int rowHeight, bool headerSort,
                      int fixedColumns)
{
    grid->SetHeaderSort(headerSort);
    grid->SetColumnCount(int(columns.size()));
    grid->SetRowCount(1);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(fixedColumns);
    grid->SetDefCellHeight(rowHeight);
    grid->SetRowHeight(0, rowHeight);
    for (int col = 0; col < columns.size(); ++col) {
        grid->SetItemText(0, col, QString::fromUtf8(columns[col].header));
        grid->SetItemFormat(0, col, kHeaderFormat);
        grid->SetColumnWidth(col, columns[col].width);
    }
}

int FindNamedRow(const CGridCtrl *grid, int col, const QString &id)
{
    if (id.isEmpty())
        return -1;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        if (grid->GetCellName(row, col) == id)
            return row;
    return -1;
}
