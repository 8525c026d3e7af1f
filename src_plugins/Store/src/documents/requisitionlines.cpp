/*
 * Builds the grid of requisition lines and fills it, with AppendStored putting each stored line
 * through AppendRow and then attaching the ids and locks that a plain row lacks.
 */
#include "requisitionlines.h"

#include "gridctrl.h"
#include "storeformat.h"
#include "storelistgrid.h"

namespace RequisitionLines {

CGridCtrl *Create(QWidget *parent, bool editable)
{
    CGridCtrl *grid = StoreListGrid::Create(parent, 3000, QList<ListGridColumn>(std::begin(kColumns), std::end(kColumns)), !editable);
    grid->SetDefCellHeight(kRowHeight);
    grid->SetEditable(editable);
    // The quantity is typed in place: its cells refuse junk as typed.
    grid->SetColumnAmountRule(kQuantity, StoreFormat::NumberRule());
    return grid;
}

int AppendRow(CGridCtrl *grid, const QString &name, const QString &size, const QString &unit, const QString &quantity)
{
    // The old row count is the index of the new row, and also the number shown in its first
    // column.
    const int row = grid->GetRowCount();
    grid->SetRowCount(row + 1);
    grid->SetRowHeight(row, kRowHeight);
    // The order follows the Column enum, as the index serves as the column.
    const QString texts[] = {QString::number(row), name, size, unit, quantity};
    for (int col = 0; col < int(std::size(texts)); ++col)
        grid->SetItemText(row, col, texts[col]);
    return row;
}

void AppendStored(CGridCtrl *grid, const QList<RequisitionData::Line> &lines)
{
    for (const RequisitionData::Line &line : lines) {
        const int row = AppendRow(grid, line.name, line.size, line.unit, QString::asprintf("%.2f", line.quantity));
        grid->SetCellName(row, kRowNumber, line.id);
        grid->SetCellName(row, kName, line.itemId);
        grid->SetItemData(row, kRowNumber, 0);
        // Runs from kRowNumber to kUnit and so spares kQuantity; a column added between them
        // becomes read-only too.
        for (int col = kRowNumber; col <= kUnit; ++col)
            grid->SetItemState(row, col, grid->GetItemState(row, col) | GVIS_READONLY);
    }
}

} // namespace RequisitionLines
