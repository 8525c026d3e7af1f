// The purchase order list "采购管理" walked: an order for three 纱布 at 2.50
// is typed into the editor's item list and saved, listed as new with its
// amount, then approved from its row in the review and listed as approved.
#include "clinicdata.h"
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QApplication>
#include <QLineEdit>
#include <QAbstractButton>

namespace {

// Registers two scenario steps that drive the purchase screens as a user would and check the
// outcome by reading the grids back. Actions go through act, and the program's reply is awaited
// with waitFor before the next action. The second step starts from what the first leaves behind:
// the view still open and the order listed under its number. The helpers look their widgets up
// afresh on every call and keep no pointers, so they work across windows opening and closing.
const QString kPurchaseView = QStringLiteral("采购管理");
const QString kPurchaseEditor = QStringLiteral("采购单");
const QString kReview = QStringLiteral("查看采购单");
const QString kPurchaseItem = QStringLiteral("纱布");
// The steps count on the new order getting this number, so no earlier order may have taken it. The
// approval question below spells the number out again; change both together.
const QString kNumber = QStringLiteral("000001");
constexpr int kPurchaseNameColumn = 2;
constexpr int kPriceColumn = 7;
constexpr int kQuantityColumn = 8;
// Column of the order list, not of the editor's item list, where the same index 7 is the price.
constexpr int kStateColumn = 7;

QWidget *PurchaseList(CDriver &d)
{
    QWidget *view = d.findView(kPurchaseView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kPurchaseView + QStringLiteral(" is not open"));
    return d.child<QWidget>(view, "grid3000");
}

QWidget *ItemGrid(CDriver &d) { return d.child<QWidget>(d.window(kPurchaseEditor), "grid3000"); }

// Types into a cell of the item's row.
void TypeIntoItemCell(CDriver &d, int column, const QString &text)
{
    QWidget *grid = ItemGrid(d);
    const int row = GridRow(grid, kPurchaseNameColumn, kPurchaseItem);
    if (row < 0)
        throw StepFailed(kPurchaseItem + QStringLiteral(" is not in the item list"));
    TypeIntoCell(d, grid, row, column, text);
}

void ExpectListed(Step &s, const QString &state)
{
    // The row is found by the order number in column 0. Row 0 does not count as a hit, and the
    // amount in column 1 is compared as text: 3 x 2.50 must read 7.50, so 7.5 would not match.
    s.waitFor(QStringLiteral("the order ") + kNumber + QStringLiteral(" listed as ") + state, [state](CDriver &d) {
        const int row = GridRow(PurchaseList(d), 0, kNumber);
        d.note(row > 0 ? CDriver::rowTexts(PurchaseList(d), row).join(QLatin1Char('|')) : QStringLiteral("not listed"));
        return row > 0 && CDriver::rowTexts(PurchaseList(d), row).value(kStateColumn) == state
               && CDriver::rowTexts(PurchaseList(d), row).value(1) == QStringLiteral("7.50");
    });
}

const StepRegistrar purchaseWrite("write a purchase order of 3 纱布 in 采购管理", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), kPurchaseView);
    s.waitFor(QStringLiteral("the view ") + kPurchaseView, [](CDriver &d) { return d.findView(kPurchaseView); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kPurchaseView), QStringLiteral("新 增"))); });
    // The step does not add the item itself; the editor has to list it on opening. The window is
    // tested first so that ItemGrid runs only once the editor is there.
    s.waitFor(kPurchaseItem + QStringLiteral(" in the item list of ") + kPurchaseEditor, [](CDriver &d) {
        return d.findWindow(kPurchaseEditor) && GridRow(ItemGrid(d), kPurchaseNameColumn, kPurchaseItem) > 0;
    });
    s.act([](CDriver &d) {
        TypeIntoItemCell(d, kPriceColumn, QStringLiteral("2.5"));
        TypeIntoItemCell(d, kQuantityColumn, QStringLiteral("3"));
        d.type(d.child<QLineEdit>(d.window(kPurchaseEditor), "edit1003"), QStringLiteral("月初补货"));
    });
    s.waitFor(QStringLiteral("the amount 7.50 in the row of ") + kPurchaseItem, [](CDriver &d) {
        // Column 9 holds the line's amount. QStringList::value gives an empty text for a missing
        // column, so a short row means keep waiting, not a crash.
        const QStringList texts = CDriver::rowTexts(ItemGrid(d), GridRow(ItemGrid(d), kPurchaseNameColumn, kPurchaseItem));
        d.note(texts.join(QLatin1Char('|')));
        return texts.value(9) == QStringLiteral("7.50");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-20-purchase"), d.window(kPurchaseEditor));
        // Clicked only while enabled; a disabled button is the same sign the next wait takes for a
        // finished save.
        if (QAbstractButton *save = d.button(d.window(kPurchaseEditor), QStringLiteral("保存")); save->isEnabled())
            d.clickLater(save);
    });
    // Saving leaves the editor open, so the button going grey is the sign of success. A message
    // box ends the step at once with its text.
    s.waitFor(QStringLiteral("the order saved"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save refused: ") + CDriver::boxText(box));
        return !d.button(d.window(kPurchaseEditor), QStringLiteral("保存"))->isEnabled();
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kPurchaseEditor), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kPurchaseEditor); });
    ExpectListed(s, QStringLiteral("新采购"));
});

const StepRegistrar approve("approve the purchase order in 采购管理", [](Step &s) {
    s.act([](CDriver &d) { DoubleClickCellLater(PurchaseList(d), GridRow(PurchaseList(d), 0, kNumber), 2); });
    // The window alone is not enough: the item must show too, so that the approval is given on a
    // filled review.
    s.waitFor(QStringLiteral("the dialog ") + kReview + QStringLiteral(" with its line"), [](CDriver &d) {
        QWidget *review = d.findWindow(kReview);
        return review && d.shows(review, kPurchaseItem);
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kReview), QStringLiteral("审核通过"))); });
    AnswerBox(s, QStringLiteral("确实审核通过编号：000001"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the review to close"), [](CDriver &d) { return !d.findWindow(kReview); });
    ExpectListed(s, QStringLiteral("审核通过"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-21-purchase-list")); });
});

} // namespace
