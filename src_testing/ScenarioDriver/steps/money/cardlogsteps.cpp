// The member-card list's operation log and batch opening: M0001's log opened
// by a double click, its 合计 against the card's stored figures; three blank
// cards A0001-A0003 opened in one run and listed.
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QLineEdit>

namespace {

// Both steps start from the member list and open a dialog from it, one by a double click on a
// card's row and one by a button. The log step compares two rows of the same grid, the sum over
// the operations and the card's stored data. The batch step answers the question and the result
// box, closes the dialog and looks for the new codes in the list. Row 0 of these grids is the
// header, so the cards and operations are read from row 1 on.
const QString kCardLogListView = QStringLiteral("会员管理");
const QString kCardLogDialog = QStringLiteral("查看操作记录");
const QString kBatchOpenDialog = QStringLiteral("批量开卡");
const QString kCardLogCode = QStringLiteral("M0001");

QWidget *CardLogListGrid(CDriver &d)
{
    QWidget *view = d.findView(kCardLogListView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kCardLogListView + QStringLiteral(" is not open"));
    return d.child<QWidget>(view, "grid3100");
}

void OpenCardLogList(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kCardLogListView);
    s.waitFor(QStringLiteral("the view ") + kCardLogListView, [](CDriver &d) { return d.findView(kCardLogListView) != nullptr; });
}

const StepRegistrar cardLogStep("read M0001's operations in 查看操作记录", [](Step &s) {
    OpenCardLogList(s);
    s.act([](CDriver &d) {
        QWidget *grid = CardLogListGrid(d);
        const int row = GridRow(grid, 0, kCardLogCode);
        // A match below row 1 is no card: row 0 is the header.
        if (row < 1)
            throw StepFailed(QStringLiteral("M0001 is not listed"));
        DoubleClickCellLater(grid, row, 0);
    });
    s.waitFor(QStringLiteral("M0001's opening and recharge with 合计 equal to 当前会员卡数据"), [](CDriver &d) {
        QWidget *dialog = d.findWindow(kCardLogDialog);
        if (!dialog)
            return false;
        QWidget *grid = d.child<QWidget>(dialog, "grid3100");
        const int sum = GridRow(grid, 0, QStringLiteral("合计"));
        const int card = GridRow(grid, 0, QStringLiteral("当前会员卡数据"));
        QStringList types;
        // The operations stand between the header and 合计. While 合计 is not found nothing is
        // collected, and the checks for 开卡 and 充值 below fail.
        for (int row = 1; row < sum; ++row)
            types << CDriver::rowTexts(grid, row).value(7);
        // Takes the three cells from column 8 on, that is 8, 9 and 10. They are compared as shown
        // text, so 合计 and the stored figures must agree in format as well as in value.
        const QStringList sums = sum > 0 ? CDriver::rowTexts(grid, sum).mid(8, 3) : QStringList();
        const QStringList stored = card > 0 ? CDriver::rowTexts(grid, card).mid(8, 3) : QStringList();
        d.note(types.join(u' ') + QStringLiteral(" / ") + sums.join(u' ') + QStringLiteral(" / ") + stored.join(u' '));
        // Without the test on card, a missing row would only show up as an empty list of stored
        // figures.
        return types.contains(QStringLiteral("开卡")) && types.contains(QStringLiteral("充值")) && card > 0 && sums == stored;
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kCardLogDialog);
        d.screenshot(QStringLiteral("card-operation-log"), dialog);
        dialog->close();
    });
    s.waitFor(QStringLiteral("the dialog ") + kCardLogDialog + QStringLiteral(" closed"),
              [](CDriver &d) { return !d.findWindow(kCardLogDialog); });
});

const StepRegistrar batchOpenStep("open A0001 to A0003 in 批量开卡", [](Step &s) {
    OpenCardLogList(s);
    // The same caption names the button in the view, the dialog and the button that starts the
    // run, so each lookup is given the window to search in.
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kCardLogListView), kBatchOpenDialog)); });
    s.waitFor(QStringLiteral("the dialog ") + kBatchOpenDialog, [](CDriver &d) { return d.findWindow(kBatchOpenDialog) != nullptr; });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kBatchOpenDialog);
        // The prefix A with the numbers 0001 to 0003, both ends included, gives A0001, A0002 and
        // A0003, which are the three cards that the result box must count.
        d.type(d.child<QLineEdit>(dialog, "edit2166"), QStringLiteral("0001"));
        d.type(d.child<QLineEdit>(dialog, "edit2167"), QStringLiteral("0003"));
        d.type(d.child<QLineEdit>(dialog, "edit2168"), QStringLiteral("A"));
        d.type(d.child<QLineEdit>(dialog, "edit1016"), QStringLiteral("100"));
        d.clickLater(d.button(dialog, kBatchOpenDialog));
    });
    // The run starts only after this question is answered with Yes. The counts are part of the
    // next box's expected text, so a run with a failed card does not pass.
    AnswerBox(s, QStringLiteral("确定要开始批量开卡吗"), QMessageBox::Yes);
    AnswerBox(s, QStringLiteral("批量开卡执行完成！成功 3 张，失败 0 张。"), QMessageBox::Ok);
    s.act([](CDriver &d) { d.window(kBatchOpenDialog)->close(); });
    s.waitFor(QStringLiteral("A0001, A0002 and A0003 in the list"), [](CDriver &d) {
        // The list is read once the dialog has gone, and the wait leaves it time to show the new
        // cards.
        if (d.findWindow(kBatchOpenDialog))
            return false;
        QWidget *grid = CardLogListGrid(d);
        QStringList codes;
        for (int row = 1; row < CDriver::rowCount(grid); ++row)
            codes << CDriver::rowTexts(grid, row).value(0);
        d.note(codes.join(u' '));
        return codes.contains(QStringLiteral("A0001")) && codes.contains(QStringLiteral("A0002"))
               && codes.contains(QStringLiteral("A0003"));
    });
});

} // namespace
