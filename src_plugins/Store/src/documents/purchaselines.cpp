/*
 * Carries the lines of a purchase order between the grid and the save. EndEdit formats an edited
 * cell and marks its row, MarkedLines turns marked rows into lines, SaveAndReport writes them and
 * words a refusal, and MarkSaved makes the written texts the new baseline. What links these steps
 * lives in the grid: cell names hold the texts to compare with, the mark holds 1 for an unsaved
 * row. MarkSaved belongs after a successful save, since it clears the mark MarkedLines looks for.
 */
#include "purchaselines.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "patientlock.h"
#include "savewait.h"
#include "storeformat.h"
#include "systemtexts.h"

#include <QPushButton>
#include <QWidget>

namespace PurchaseLines {

void SetNumberRules(CGridCtrl *grid, const Columns &c)
{
    for (const int col : {c.price, c.quantity, c.amount})
        grid->SetColumnAmountRule(col, StoreFormat::NumberRule());
}

namespace {

// A price, quantity or amount of a line: its cells take typed figures only.
double LineFigure(const CGridCtrl *grid, int row, int col)
{
    return grid->GetItemAmount(row, col).value_or(0);
}

} // namespace

bool EndEdit(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int col, const Columns &c)
{
    if (row <= 0 || (col != c.price && col != c.quantity && col != c.note))
        return false;
    if (col == c.price)
        grid->SetItemText(row, col, StoreFormat::FormatMoney(LineFigure(grid, row, col)));
    else if (col == c.quantity)
        grid->SetItemText(row, col, StoreFormat::FormatQuantity(busSend, LineFigure(grid, row, col)));
    // Both factors are read back after the edited cell was rewritten, so the amount is the product
    // of the figures shown; a cell without a figure counts as 0.
    if (col != c.note)
        grid->SetItemText(row, c.amount, StoreFormat::FormatMoney(LineFigure(grid, row, c.price) * LineFigure(grid, row, c.quantity)));
    // Unchanged text leaves the mark as it is, because another cell of the row may still hold an
    // unsaved edit.
    if (grid->GetItemText(row, col) == grid->GetCellName(row, col))
        return false;
    grid->SetItemData(row, c.mark, 1);
    grid->SetItemBkColour(row, col, kEditedCell);
    return true;
}

QList<PurchaseData::Line> MarkedLines(CGridCtrl *grid, const Columns &c, int first, int last, QList<int> *rows)
{
    QList<PurchaseData::Line> lines;
    for (int row = first; row <= last; ++row) {
        if (grid->GetItemData(row, c.mark) != 1)
            continue;
        lines.append({grid->GetCellName(row, c.lineId), grid->GetCellName(row, c.itemId), grid->GetItemText(row, c.name),
                      grid->GetItemText(row, c.size), grid->GetItemText(row, c.unit), grid->GetItemText(row, c.note),
                      LineFigure(grid, row, c.price), LineFigure(grid, row, c.quantity)});
        // Grows in step with the lines, so entry i of both is the same row and its id can go back
        // through MarkSaved.
        rows->append(row);
    }
    return lines;
}

void MarkSaved(CGridCtrl *grid, int row, const Columns &c, const QString &lineId)
{
    for (int col : {c.price, c.quantity, c.note})
        grid->SetCellName(row, col, grid->GetItemText(row, col));
    grid->SetCellName(row, c.lineId, lineId);
    grid->SetItemData(row, c.mark, 0);
}

bool AskSave(QPushButton *saveButton, const std::function<bool()> &save)
{
    // The button's enabled state is the flag for unsaved edits.
    if (!saveButton->isEnabled())
        return true;
    if (AskYesNo(QStringLiteral("采购内容未保存，是否需要保存？"), QStringLiteral("提示")))
        return save();
    saveButton->setEnabled(false);
    return true;
}

bool SaveAndReport(PFN_BUS_SEND busSend, CPurchaseRecord &order, QList<PurchaseData::Line> &lines, QWidget *parent)
{
    // The window stays painted while the save waits for the server.
    using Saved = PurchaseData::Saved;
    CSaveWait wait(parent, busSend);
    switch (wait.RunFor<Saved>([&] { return PurchaseData::Save(busSend, order, lines); },
                               {Saved::Failed, Saved::NoConnection})) {
    case Saved::Saved:
        return true;
    case Saved::Missing:
        ShowMessageBox(QStringLiteral("意外: 无法找到该采购单对象!"), parent->windowTitle());
        return false;
    case Saved::Reviewed:
        ShowMessageBox(QStringLiteral("该单据已审批，不能修改！"), parent->windowTitle());
        return false;
    case Saved::WorkerGone:
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), parent->windowTitle());
        return false;
    case Saved::NoConnection:
    case Saved::Failed:
        break;
    }
    // Both failures arrive here: the server's own text is shown for server trouble or a text that
    // is too long, otherwise the general message.
    const QString refused = wait.FailureText();
    const bool told = wait.ServerTrouble() || refused.startsWith(QString::fromUtf8(SystemText::kTooLong));
    ShowMessageBox(told ? refused : QStringLiteral("采购单保存失败，无法继续保存数据！"), parent->windowTitle());
    return false;
}

} // namespace PurchaseLines
