// The requisition list "申领管理" walked: 张护士 asks for one 纱布 in the
// editor (picked from the item list of all categories), the request is
// listed as new, then reviewed and approved from its row, and "出 库" opens
// the stock-out with her and the line (left unsaved: the day's stock stays).
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Walks one request from entry through approval to the stock-out window. The three steps share the
// list view, which the first opens and none closes, and they find the row again by the nurse's
// name each time, so they must run in order. ExpectListed checks the state after each stage; the
// last stage expects it unchanged because the stock-out is cancelled.
const QString kView = QStringLiteral("申领管理");
const QString kEditor = QStringLiteral("申领单");
const QString kReview = QStringLiteral("查看申领单");
const QString kNurse = QStringLiteral("张护士");
const QString kItem = QStringLiteral("纱布");

// Throws when the view is closed, so a step that relies on the open view fails at once rather than
// clicking on nothing.
QWidget *List(CDriver &d)
{
    QWidget *view = d.findView(kView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kView + QStringLiteral(" is not open"));
    return d.child<QWidget>(view, "grid3000");
}

// The list's row of the nurse's request shows the state.
void ExpectListed(Step &s, const QString &state)
{
    s.waitFor(QStringLiteral("the request of ") + kNurse + QStringLiteral(" listed as ") + state, [state](CDriver &d) {
        // RowWith gives 0 when no row has the name. Row 0 is the heading row, so the note then
        // shows the headings, and the test of row below keeps them from counting as a match.
        const int row = RowWith(List(d), kNurse);
        d.note(CDriver::rowTexts(List(d), row).join(QLatin1Char('|')));
        return row && CDriver::rowTexts(List(d), row).value(5) == state;
    });
}

const StepRegistrar request("request 纱布 for 张护士 in 申领管理", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), kView);
    s.waitFor(QStringLiteral("the view ") + kView, [](CDriver &d) { return d.findView(kView); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kView), QStringLiteral("新 增"))); });
    s.waitFor(QStringLiteral("the dialog ") + kEditor, [](CDriver &d) { return d.findWindow(kEditor); });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kEditor);
        ClickTreeItem(editor->findChild<QTreeWidget *>(), QStringLiteral("所有类别"));
    });
    s.waitFor(kItem + QStringLiteral(" in the item list"), [](CDriver &d) {
        QWidget *items = d.child<QWidget>(d.window(kEditor), "grid2001");
        const int row = RowWith(items, kItem);
        // The double click is posted in the pass that finds the item, and that pass returns true,
        // so the item is picked once; the next wait wants a quantity of exactly 1.
        if (row)
            DoubleClickCellLater(items, row, 0);
        return row != 0;
    });
    s.waitFor(QStringLiteral("a line of one ") + kItem, [](CDriver &d) {
        QWidget *lines = d.child<QWidget>(d.window(kEditor), "grid3000");
        const int row = RowWith(lines, kItem);
        d.note(CDriver::rowTexts(lines, row).join(QLatin1Char('|')));
        return row && CDriver::rowTexts(lines, row).value(4) == QStringLiteral("1");
    });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kEditor);
        d.choose(d.child<QComboBox>(editor, "combo2084"), kNurse);
        d.type(d.child<QLineEdit>(editor, "edit1003"), QStringLiteral("换药用"));
        d.screenshot(QStringLiteral("clinic-day-18-requisition"), editor);
        d.clickLater(d.button(editor, QStringLiteral("保 存")));
    });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) {
        // A box here means the save was turned down, so the step fails with its text instead of
        // waiting for a window that stays open.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save refused: ") + CDriver::boxText(box));
        return !d.findWindow(kEditor);
    });
    ExpectListed(s, QStringLiteral("新申领"));
});

const StepRegistrar approve("approve the request of 张护士 in 申领管理", [](Step &s) {
    s.act([](CDriver &d) { DoubleClickCellLater(List(d), RowWith(List(d), kNurse), 0); });
    s.waitFor(QStringLiteral("the dialog ") + kReview + QStringLiteral(" with its line"), [](CDriver &d) {
        QWidget *review = d.findWindow(kReview);
        return review && d.shows(review, kItem) && d.shows(review, kNurse);
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kReview), QStringLiteral("审核通过"))); });
    // The text names request 000001, so this step fits only a run in which the nurse's request got
    // that number.
    AnswerBox(s, QStringLiteral("确实审核通过编号：000001"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the review to close"), [](CDriver &d) { return !d.findWindow(kReview); });
    ExpectListed(s, QStringLiteral("审核通过"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-19-requisition-list")); });
});

const QString kStockOut = QStringLiteral("库存管理 >> 出库");

const StepRegistrar issue("open the stock-out of 张护士's request from 申领管理 and cancel it", [](Step &s) {
    s.act([](CDriver &d) {
        // The click selects the request that the stock-out is to take over; the button itself
        // names none.
        ClickCell(List(d), RowWith(List(d), kNurse), 0);
        d.clickLater(d.button(d.findView(kView), QStringLiteral("出 库")));
    });
    s.waitFor(QStringLiteral("the stock-out for ") + kNurse + QStringLiteral(" with a line of ") + kItem, [](CDriver &d) {
        QWidget *dialog = d.findWindow(kStockOut);
        if (!dialog)
            return false;
        auto *receiver = dialog->findChild<QComboBox *>(QStringLiteral("receiver"));
        bool line = false;
        // One grid must have both the heading 数量 and a row of 纱布; a hit in one grid stays true
        // whatever the later grids hold.
        for (QWidget *grid : d.grids(dialog))
            line = line || (CDriver::rowTexts(grid, 0).contains(QStringLiteral("数量")) && RowWith(grid, kItem));
        d.note(receiver ? receiver->currentText() : QStringLiteral("no receiver box"));
        return receiver && receiver->currentText() == kNurse && line;
    });
    s.act([](CDriver &d) { d.keyLater(d.window(kStockOut), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the stock-out to close"), [](CDriver &d) { return !d.findWindow(kStockOut); });
    // Cancelling must leave the request approved, neither issued nor back to new.
    ExpectListed(s, QStringLiteral("审核通过"));
});

} // namespace
