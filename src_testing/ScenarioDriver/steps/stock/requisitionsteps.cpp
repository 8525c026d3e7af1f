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

// Registers three steps that follow one request through the program: entered, approved, then
// offered for stock-out. They share no variables; the request's row in the open list is what links
// them, so they need to run in this order with the view left open. After each change of window the
// steps wait for the window to appear or go, and then read the list again to see the state the
// program gave the request.
const QString kRequisitionView = QStringLiteral("申领管理");
const QString kRequisitionEditor = QStringLiteral("申领单");
const QString kRequisitionReview = QStringLiteral("查看申领单");
const QString kRequisitionNurse = QStringLiteral("张护士");
const QString kRequisitionItem = QStringLiteral("纱布");

QWidget *RequisitionList(CDriver &d)
{
    // Looked up on every call, so a view that is not open gives a clear failure here before its
    // grid is searched for.
    QWidget *view = d.findView(kRequisitionView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kRequisitionView + QStringLiteral(" is not open"));
    return d.child<QWidget>(view, "grid3000");
}

// The list's row of the nurse's request shows the state.
void RequisitionExpectListed(Step &s, const QString &state)
{
    // The row is found by the nurse's name and not by a number, so the steps rely on her having a
    // single request in the list. RowWith gives 0 when nothing matches, which the check reads as
    // not listed yet; the state is in column 5.
    s.waitFor(QStringLiteral("the request of ") + kRequisitionNurse + QStringLiteral(" listed as ") + state, [state](CDriver &d) {
        const int row = RowWith(RequisitionList(d), kRequisitionNurse);
        d.note(CDriver::rowTexts(RequisitionList(d), row).join(QLatin1Char('|')));
        return row && CDriver::rowTexts(RequisitionList(d), row).value(5) == state;
    });
}

const StepRegistrar requisitionRequest("request 纱布 for 张护士 in 申领管理", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), kRequisitionView);
    s.waitFor(QStringLiteral("the view ") + kRequisitionView, [](CDriver &d) { return d.findView(kRequisitionView); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRequisitionView), QStringLiteral("新 增"))); });
    s.waitFor(QStringLiteral("the dialog ") + kRequisitionEditor, [](CDriver &d) { return d.findWindow(kRequisitionEditor); });
    // With the category for everything selected, the item can be found whatever category it
    // belongs to.
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kRequisitionEditor);
        ClickTreeItem(editor->findChild<QTreeWidget *>(), QStringLiteral("所有类别"));
    });
    // An empty ShownCell means the item is not listed yet, so the double click waits until the
    // tree click has filled the list.
    ClickCellWhenShown(s, kRequisitionItem + QStringLiteral(" in the item list"), [](CDriver &d) {
        QWidget *items = d.child<QWidget>(d.window(kRequisitionEditor), "grid2001");
        const int row = RowWith(items, kRequisitionItem);
        return row ? ShownCell{items, row, 0} : ShownCell{};
    }, CellClick::Twice);
    // No quantity is typed: the double click itself has to produce a line whose column 4 reads 1.
    s.waitFor(QStringLiteral("a line of one ") + kRequisitionItem, [](CDriver &d) {
        QWidget *lines = d.child<QWidget>(d.window(kRequisitionEditor), "grid3000");
        const int row = RowWith(lines, kRequisitionItem);
        d.note(CDriver::rowTexts(lines, row).join(QLatin1Char('|')));
        return row && CDriver::rowTexts(lines, row).value(4) == QStringLiteral("1");
    });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kRequisitionEditor);
        // The name chosen here is what the list is searched for later, in this step and the two
        // after it.
        d.choose(d.child<QComboBox>(editor, "combo2084"), kRequisitionNurse);
        d.type(d.child<QLineEdit>(editor, "edit1003"), QStringLiteral("换药用"));
        // Taken before saving, because a successful save closes the editor.
        d.screenshot(QStringLiteral("clinic-day-18-requisition"), editor);
        d.clickLater(d.button(editor, QStringLiteral("保 存")));
    });
    // Here the editor closes by itself once saved, unlike the purchase editor. The message box is
    // looked at first, so a refusal is reported with its own text and not as a window that stays
    // open.
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save refused: ") + CDriver::boxText(box));
        return !d.findWindow(kRequisitionEditor);
    });
    RequisitionExpectListed(s, QStringLiteral("新申领"));
});

const StepRegistrar requisitionApprove("approve the request of 张护士 in 申领管理", [](Step &s) {
    s.act([](CDriver &d) { DoubleClickCellLater(RequisitionList(d), RowWith(RequisitionList(d), kRequisitionNurse), 0); });
    // Item and nurse must both show before the approval is clicked, which proves the double click
    // opened her request.
    s.waitFor(QStringLiteral("the dialog ") + kRequisitionReview + QStringLiteral(" with its line"), [](CDriver &d) {
        QWidget *review = d.findWindow(kRequisitionReview);
        return review && d.shows(review, kRequisitionItem) && d.shows(review, kRequisitionNurse);
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kRequisitionReview), QStringLiteral("审核通过"))); });
    // The question names the request's number, so this has to be the first request made.
    AnswerBox(s, QStringLiteral("确实审核通过编号：000001"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the review to close"), [](CDriver &d) { return !d.findWindow(kRequisitionReview); });
    RequisitionExpectListed(s, QStringLiteral("审核通过"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-19-requisition-list")); });
});

const QString kStockOut = QStringLiteral("库存管理 >> 出库");

// Needs the request approved by the step before. The row is clicked first so that the stock-out
// button has this request to work on.
const StepRegistrar issue("open the stock-out of 张护士's request from 申领管理 and cancel it", [](Step &s) {
    s.act([](CDriver &d) {
        ClickCell(RequisitionList(d), RowWith(RequisitionList(d), kRequisitionNurse), 0);
        d.clickLater(d.button(d.findView(kRequisitionView), QStringLiteral("出 库")));
    });
    s.waitFor(QStringLiteral("the stock-out for ") + kRequisitionNurse + QStringLiteral(" with a line of ") + kRequisitionItem, [](CDriver &d) {
        QWidget *dialog = d.findWindow(kStockOut);
        if (!dialog)
            return false;
        // The box may be absent while the dialog fills; the null pointer is handled below as not
        // ready, and the wait goes on.
        auto *receiver = dialog->findChild<QComboBox *>(QStringLiteral("receiver"));
        bool line = false;
        // Row 0 holds the column headers. A grid counts only if it has a quantity column and a row
        // with the item, so the item showing in a grid without that column is not taken for the
        // sheet's line.
        for (QWidget *grid : d.grids(dialog))
            line = line || (CDriver::rowTexts(grid, 0).contains(QStringLiteral("数量")) && RowWith(grid, kRequisitionItem));
        d.note(receiver ? receiver->currentText() : QStringLiteral("no receiver box"));
        return receiver && receiver->currentText() == kRequisitionNurse && line;
    });
    s.act([](CDriver &d) { d.keyLater(d.window(kStockOut), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the stock-out to close"), [](CDriver &d) { return !d.findWindow(kStockOut); });
    // The request must still read approved: opening the stock-out and leaving it with Escape may
    // not move it on.
    RequisitionExpectListed(s, QStringLiteral("审核通过"));
});

} // namespace
