// Refunds: 欧'阳娜's paid receipt is refunded from "收费信息" ("新退费" with
// its reason), the request is approved in "退费管理" with part of the money
// back to the bank card, the review shows it "已退费", and the history's
// totals follow. Refunds are switched on by the test before Q8 starts.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include "sqlquote.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kRefundHistory = QStringLiteral("收费信息");
const QString kRefundReview = QStringLiteral("退费管理");
const QString kRequestDialog = QStringLiteral("退费申请");
const QString kPaymentDialog = QStringLiteral("退费方式");
const QString kReason = QStringLiteral("牙冠颜色不满意");

// Columns of the history list and of the review list.
constexpr int kHistoryNumber = 0;
// The state stands in a different column in each list, 10 here and 11 in the review, so the two
// constants cannot be exchanged.
constexpr int kHistoryState = 10;
constexpr int kReviewNumber = 0;
constexpr int kReviewState = 11;

// Both views name their list "2121", so the search starts from the view asked for. A view that has
// disappeared fails the step under its own title.
QWidget *Grid(CDriver &d, const QString &view)
{
    QWidget *shown = d.findView(view);
    if (!shown)
        throw StepFailed(QStringLiteral("the view ") + view + QStringLiteral(" is gone"));
    return d.child<QWidget>(shown, "2121");
}

// Reads the number from the database, so the list is checked against what was stored. An empty
// original leaves out refunds, which carry the id of the receipt they pay back, and fee_fact above
// 0 leaves out receipts on which nothing was paid. The name goes through SqlQuote because it
// contains an apostrophe, which would end the SQL string early.
QString ReceiptNumber(CDriver &d)
{
    const QString number = d.sqlValue(
        QStringLiteral("SELECT r.fid FROM receipt r JOIN patient p ON p.id = r.Client "
                       "WHERE p.name = %1 AND r.original = '' AND r.fee_fact > 0")
            .arg(SqlQuote(Shown(kPatients[1].name))),
        "fid");
    // Without a number there is no row to look for, so this throws instead of letting the calling
    // wait search on.
    if (number.isEmpty())
        throw StepFailed(QStringLiteral("欧'阳娜 has no paid receipt to refund"));
    return number;
}

void OpenView(Step &s, const QString &group, const QString &view)
{
    OpenFromMenu(s, group, view);
    s.waitFor(QStringLiteral("the view ") + view, [view](CDriver &d) { return d.findView(view); });
}

// Opens the review and waits for the request in its list, remembering its
// number; focus clicks its row.
void OpenReviewAtRequest(Step &s, bool focus)
{
    OpenView(s, QStringLiteral("财务中心"), kRefundReview);
    s.waitFor(QStringLiteral("the request listed as 退费申请"), [focus](CDriver &d) {
        QWidget *grid = Grid(d, kRefundReview);
        // Looked up by state because the request's number is not known yet. The first row reading
        // 退费申请 is taken, so the step expects no other open request in the list.
        const int row = GridRow(grid, kReviewState, QStringLiteral("退费申请"));
        d.note(QStringLiteral("%1 rows, request at %2").arg(CDriver::rowCount(grid)).arg(row));
        if (row < 0)
            return false;
        // Approval changes the state, after which the row can no longer be found by 退费申请. The
        // number kept here is what the later steps use to find the same refund in the review and
        // in the history.
        d.remember(QStringLiteral("refund"), CDriver::rowTexts(grid, row).value(kReviewNumber));
        return true;
    });
    // Clicked once no wait runs (a wait drops a click).
    if (focus) {
        s.act([](CDriver &d) {
            QWidget *grid = Grid(d, kRefundReview);
            // The row is looked up again by its number instead of reusing the index from the wait,
            // since the list may have been refilled in between.
            ClickCell(grid, GridRow(grid, kReviewNumber, d.recall(QStringLiteral("refund"))), kReviewNumber);
        });
    }
}

// Goes from the list to the request in a fixed order: the receipt's row is clicked, 新退费 is pressed
// and confirmed, the reason is typed and confirmed, and the list must then show the request. Each
// confirmation has to be answered before the next window can be expected.
const StepRegistrar request("ask for a refund of 欧'阳娜's receipt in 收费信息", [](Step &s) {
    OpenView(s, QStringLiteral("常用功能"), kRefundHistory);
    // Found while the list may still be reading its totals; clicked once no
    // wait runs, as a wait drops what a user clicks meanwhile.
    s.waitFor(QStringLiteral("her paid receipt in the list"), [](CDriver &d) {
        const QString number = ReceiptNumber(d);
        const int row = GridRow(Grid(d, kRefundHistory), kHistoryNumber, number);
        d.note(QStringLiteral("receipt %1 at row %2").arg(number).arg(row));
        if (row < 0)
            return false;
        // Kept for the click below, which runs as a separate action and has to find the row
        // afresh.
        d.remember(QStringLiteral("refunded receipt"), number);
        return true;
    });
    s.act([](CDriver &d) {
        QWidget *grid = Grid(d, kRefundHistory);
        ClickCell(grid, GridRow(grid, kHistoryNumber, d.recall(QStringLiteral("refunded receipt"))), kHistoryNumber);
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRefundHistory), QStringLiteral("新退费"))); });
    AnswerBox(s, QStringLiteral("进行退费吗"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the dialog ") + kRequestDialog, [](CDriver &d) { return d.findWindow(kRequestDialog); });
    s.act([](CDriver &d) {
        auto *reason = d.child<QPlainTextEdit>(d.window(kRequestDialog), "1003");
        d.click(reason);
        d.typeKeys(reason, kReason);
        d.clickLater(d.child<QWidget>(d.window(kRequestDialog), "1"));
    });
    AnswerBox(s, QStringLiteral("确定已填写完成退费原因"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the request listed as 退费申请"), [](CDriver &d) {
        // The box is looked for before the dialog: a failed request may leave the dialog open, and
        // the step would then wait without giving the reason.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the request failed: ") + CDriver::boxText(box));
        if (d.findWindow(kRequestDialog))
            return false;
        QWidget *grid = Grid(d, kRefundHistory);
        // The refund gets a row of its own in the history, under its own number. That number is
        // first read in the review, so here the row is found by its state.
        const int row = GridRow(grid, kHistoryState, QStringLiteral("退费申请"));
        d.note(QStringLiteral("%1 rows, request at %2").arg(CDriver::rowCount(grid)).arg(row));
        return row > 0;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-15a-refund-request"), d.findView(kRefundHistory)); });
});

// Amounts paid back are negative throughout. Of the total of -120.00, -40 is entered for the card,
// and the dialog must leave -120 - (-40) = -80.00 as the cash part before the refund is confirmed.
const StepRegistrar refundApprove("approve the refund in 退费管理 with 40.00 to the bank card", [](Step &s) {
    OpenReviewAtRequest(s, true);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRefundReview), QStringLiteral("通 过"))); });
    AnswerBox(s, QStringLiteral("确定要审核通过该退费记录"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the dialog ") + kPaymentDialog + QStringLiteral(" with -120.00 to pay back"), [](CDriver &d) {
        QWidget *dialog = d.findWindow(kPaymentDialog);
        // Until the dialog is there the total stays empty, which differs from -120.00 and keeps
        // the wait going.
        const QString total = dialog ? d.child<QLineEdit>(dialog, "3028")->text() : QString();
        d.note(QStringLiteral("total \"%1\"").arg(total));
        return total == QStringLiteral("-120.00");
    });
    s.act([](CDriver &d) { d.type(d.child<QLineEdit>(d.window(kPaymentDialog), "3007"), QStringLiteral("-40")); });
    // The cash part is worked out by the dialog and not typed, so confirming waits until it has
    // followed the card amount.
    s.waitFor(QStringLiteral("the cash part to become -80.00"), [](CDriver &d) {
        const QString cash = d.child<QLineEdit>(d.window(kPaymentDialog), "3005")->text();
        d.note(QStringLiteral("cash \"%1\"").arg(cash));
        return cash == QStringLiteral("-80.00");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-15b-refund-payment"), d.window(kPaymentDialog));
        d.clickLater(d.button(d.window(kPaymentDialog), QStringLiteral("确定退费")));
    });
    AnswerBox(s, QStringLiteral("请确认退费方式填写是否正确"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the refund shown as 已退费"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the approval failed: ") + CDriver::boxText(box));
        if (d.findWindow(kPaymentDialog))
            return false;
        QWidget *grid = Grid(d, kRefundReview);
        // Found by the remembered number, as the state is the very thing that changes here.
        const int row = GridRow(grid, kReviewNumber, d.recall(QStringLiteral("refund")));
        const QString state = CDriver::rowTexts(grid, row).value(kReviewState);
        d.note(QStringLiteral("state \"%1\"").arg(state));
        return state == QStringLiteral("已退费");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-15c-refund-review"), d.findView(kRefundReview)); });
});

// Needs the refund's number remembered by the review, so it can only follow a step that went
// through OpenReviewAtRequest.
const StepRegistrar refundHistory("see the refund and the balance follow in 收费信息", [](Step &s) {
    OpenView(s, QStringLiteral("常用功能"), kRefundHistory);
    s.waitFor(QStringLiteral("the refund 已退费 and totals of 0.00"), [](CDriver &d) {
        QWidget *view = d.findView(kRefundHistory);
        QWidget *grid = Grid(d, kRefundHistory);
        const int rows = CDriver::rowCount(grid);
        const int refund = GridRow(grid, kHistoryNumber, d.recall(QStringLiteral("refund")));
        // The last row of the list holds the totals, not a receipt.
        const QStringList totals = CDriver::rowTexts(grid, rows - 1);
        const QString state = CDriver::rowTexts(grid, refund).value(kHistoryState);
        // Read as a Qt property, which works without knowing the widget's class. The balance goes
        // into the note only; the wait is decided by the refund's state and the two totals.
        const QString balance = d.child<QWidget>(view, "3029")->property("text").toString();
        d.note(QStringLiteral("refund at %1 \"%2\", totals %3 / %4, balance %5")
                   .arg(refund)
                   .arg(state, totals.value(3), totals.value(5), balance));
        // The receipt and its refund cancel out, 120.00 and -120.00, so both totals come to 0.00.
        // This holds only while nothing else in the list leaves an amount over.
        return refund > 0 && state == QStringLiteral("已退费") && totals.value(3) == QStringLiteral("0.00")
               && totals.value(5) == QStringLiteral("0.00");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-15d-refunded-history"), d.findView(kRefundHistory)); });
});

// Two desks: the second keeps "退费管理" open while the first asks for the
// refund and approves it; the second's list follows over the messaging.
const StepRegistrar asked("tell the other workstation the refund is asked for",
                          [](Step &s) { TellOtherDesk(s, QStringLiteral("refund asked")); });

// The text must stay identical to the one sent by the step that tells of the request, as it is
// what pairs the two desks. The same goes for "review open" below.
const StepRegistrar awaitAsked("wait for the other workstation's refund request",
                               [](Step &s) { AwaitOtherDesk(s, QStringLiteral("refund asked")); });

const StepRegistrar reviewOpen("tell the other workstation its refund review is open",
                               [](Step &s) { TellOtherDesk(s, QStringLiteral("review open")); });

const StepRegistrar awaitReview("wait for the other workstation's refund review",
                                [](Step &s) { AwaitOtherDesk(s, QStringLiteral("review open")); });

// This desk only watches, so the row is not clicked. The request's number is remembered all the
// same, and the next step depends on it.
const StepRegistrar seeRequest("open 退费管理 and see the refund request", [](Step &s) {
    OpenReviewAtRequest(s, false);
});

// The view is neither reopened nor refreshed here, so the new state has to reach the open list by
// itself. The other desk must first work through the approval, hence the longer limit of 90.
const StepRegistrar seeApproved("see the refund turn 已退费 in 退费管理", [](Step &s) {
    s.within(90).waitFor(QStringLiteral("the refund shown as 已退费"), [](CDriver &d) {
        QWidget *grid = Grid(d, kRefundReview);
        const int row = GridRow(grid, kReviewNumber, d.recall(QStringLiteral("refund")));
        const QString state = CDriver::rowTexts(grid, row).value(kReviewState);
        d.note(QStringLiteral("state \"%1\"").arg(state));
        // The row must be found as well as read 已退费, so a list that is just being refilled does
        // not pass.
        return row > 0 && state == QStringLiteral("已退费");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("second-desk-refund-review"), d.findView(kRefundReview)); });
});

} // namespace
