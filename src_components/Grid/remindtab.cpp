/*
 * Lays out a reminder grid in steps that build on one another. The header call empties the grid
 * and rebuilds rows 0 and 1, and each added row then goes below them. Painting comes last, because
 * it reaches only the cells that exist at that moment.
 */
#include "remindtab.h"

#include "gridctrl.h"

namespace {

constexpr unsigned kCentredSingleLine = 37;
constexpr int kTitleHeight = 25;

} // namespace

void SetRemindTabHeader(CGridCtrl *grid, const QString &title, const std::vector<RemindColumn> &columns)
{
    const int count = int(columns.size());
    grid->DeleteAllItems();
    grid->SetColumnCount(count);
    grid->SetRowCount(2);
    // The last argument counts further columns: 5 columns pass 4.
    grid->SetCellCombine(0, 0, 0, count - 1);
    grid->SetItemText(0, 0, title);
    grid->SetRowHeight(0, kTitleHeight);
    for (int col = 0; col < count; ++col) {
        grid->SetItemText(1, col, QString::fromUtf8(columns[col].caption));
        grid->SetColumnWidth(col, columns[col].width);
    }
}

int AddRemindRow(CGridCtrl *grid)
{
    const int row = grid->GetRowCount();
    grid->SetRowCount(row + 1);
    return row;
}

void PaintRemindTab(CGridCtrl *grid, const QColor &background)
{
    for (int row = 0; row < grid->GetRowCount(); ++row)
        for (int col = 0; col < grid->GetColumnCount(); ++col) {
            grid->SetItemBkColour(row, col, background);
            grid->SetItemFormat(row, col, kCentredSingleLine);
        }
}
