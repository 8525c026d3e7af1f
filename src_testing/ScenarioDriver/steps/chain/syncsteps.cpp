// The transfer queue of a chain's branch in "数据同步": a purchase order
// reported to the head office is listed, the day's changes become tasks from
// the operation log, and one task is deleted again.
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>

#include <memory>

namespace {

const QString kSyncView = QStringLiteral("数据同步");
const QString kPurchaseList = QStringLiteral("采购管理");
const QString kPurchaseReview = QStringLiteral("查看采购单");
const QString kReportedCode = QStringLiteral("50dd");   // a purchase order reported
const QString kPatientAddedCode = QStringLiteral("5010");
constexpr int kSyncCodeColumn = 1;
// An index from zero into what rowTexts returns, so 5 reads the sixth cell of a row.
constexpr int kSyncModeColumn = 5;

// Looks the grid up afresh on each call, so no pointer is kept between waits. It throws while the
// view is closed; a wait that may start before the view is there has to test findView first.
QWidget *QueueGrid(CDriver &d)
{
    QWidget *view = d.findView(kSyncView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kSyncView + QStringLiteral(" is not open"));
    return d.child<QWidget>(view, "grid2000");
}

// The row whose code column holds the code. Callers take a result above 0 as listed, row 0 being
// the header, and one below 0 as absent.
int QueueRow(CDriver &d, const QString &code)
{
    return GridRow(QueueGrid(d), kSyncCodeColumn, code);
}

// Needs 采购管理 already open with order 000001 in its first column, as nothing here opens it.
// Reporting asks twice, a question answered Yes and then a notice answered OK, and the review must
// be gone before the step ends.
const StepRegistrar syncReport("report the purchase order to the head office in 采购管理", [](Step &s) {
    s.act([](CDriver &d) {
        QWidget *list = d.child<QWidget>(d.findView(kPurchaseList), "grid3000");
        DoubleClickCellLater(list, GridRow(list, 0, QStringLiteral("000001")), 2);
    });
    s.waitFor(QStringLiteral("the dialog ") + kPurchaseReview, [](CDriver &d) { return d.findWindow(kPurchaseReview); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kPurchaseReview), QStringLiteral("上报总部"))); });
    AnswerBox(s, QStringLiteral("的采购单上报总部吗"), QMessageBox::Yes);
    AnswerBox(s, QStringLiteral("已经放入传输任务列表！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the review to close"), [](CDriver &d) { return !d.findWindow(kPurchaseReview); });
});

const StepRegistrar syncListed("see the reported purchase order in 数据同步", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), kSyncView);
    s.waitFor(QStringLiteral("the order's task, customised, in ") + kSyncView, [](CDriver &d) {
        // Opening from the menu may not have finished, and QueueGrid would throw here, so a view
        // not yet found just means another poll.
        if (!d.findView(kSyncView))
            return false;
        const int row = QueueRow(d, kReportedCode);
        d.note(row > 0 ? CDriver::rowTexts(QueueGrid(d), row).join(QLatin1Char('|')) : QStringLiteral("not listed"));
        // value() gives an empty string for a row with too few cells, so a half-filled row
        // compares unequal and the wait goes on.
        return row > 0 && CDriver::rowTexts(QueueGrid(d), row).value(kSyncModeColumn) == QStringLiteral("个性化传送");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("chain-branch-sync-view")); });
});

// Works on the view an earlier step left open. The query is pressed after the notice is answered,
// and the patient's row is looked for in the list it brings.
const StepRegistrar syncFromLog("make transfer tasks of the day's changes with 由日志生成传送任务 in 数据同步", [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kSyncView), QStringLiteral("由日志生成传送任务"))); });
    AnswerBox(s, QStringLiteral("操作已完成！"), QMessageBox::Ok);
    s.act([](CDriver &d) { d.click(d.button(d.findView(kSyncView), QStringLiteral("查询未成功记录"))); });
    s.waitFor(QStringLiteral("the task of the registered patient, customised"), [](CDriver &d) {
        const int row = QueueRow(d, kPatientAddedCode);
        // The header is counted by rowCount, so a count of 4 is noted as 3 rows.
        d.note(QStringLiteral("%1 rows").arg(CDriver::rowCount(QueueGrid(d)) - 1));
        return row > 0 && CDriver::rowTexts(QueueGrid(d), row).value(kSyncModeColumn) == QStringLiteral("个性化传送");
    });
});

// Relies on the patient's task being listed already. The cell is clicked before the delete is
// posted, because the button acts on the selected record.
const StepRegistrar syncDeleteTask("delete the patient's transfer task with 删除选中记录 in 数据同步", [](Step &s) {
    s.act([](CDriver &d) {
        ClickCell(QueueGrid(d), QueueRow(d, kPatientAddedCode), 0);
        d.clickLater(d.button(d.findView(kSyncView), QStringLiteral("删除选中记录")));
    });
    s.waitFor(QStringLiteral("the patient's task gone, the order's kept"), [](CDriver &d) {
        // Looked at first, so that a message ends the step with its own text instead of leaving
        // the wait to run out.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the delete said: ") + CDriver::boxText(box));
        // The order's row is checked too: a delete that emptied the whole queue would also make
        // the patient's task vanish, and must not pass.
        return QueueRow(d, kPatientAddedCode) < 0 && QueueRow(d, kReportedCode) > 0;
    });
});

// At a branch served by a transfer station: the day's changes become tasks
// and are carried at once; the patient's registration leaves the list of
// waiting tasks (the test reads the head office's row) and no task is told
// as failing.
const StepRegistrar syncCarried("carry the day's changes to the head office with 立即重试未成功的传送任务 in 数据同步", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), kSyncView);
    s.waitFor(QStringLiteral("the view ") + kSyncView, [](CDriver &d) { return d.findView(kSyncView); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kSyncView), QStringLiteral("由日志生成传送任务"))); });
    AnswerBox(s, QStringLiteral("操作已完成！"), QMessageBox::Ok);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kSyncView), QStringLiteral("立即重试未成功的传送任务"))); });
    AnswerBox(s, QStringLiteral("请求已发出！"), QMessageBox::Ok);
    // Shared, so that the wait's closure, and copies of it, restart one and the same timer from
    // poll to poll.
    auto asked = std::make_shared<QElapsedTimer>();
    s.within(120).waitFor(QStringLiteral("the patient's task carried"), [asked](CDriver &d) {
        // A timer never started is invalid, so the first poll queries at once. After that a poll
        // 500 ms later returns false, and one at 2001 ms queries again. Absence is thus judged
        // only straight after a query, not from an old list.
        if (asked->isValid() && !asked->hasExpired(2000))
            return false;
        asked->start();
        d.click(d.button(d.findView(kSyncView), QStringLiteral("查询未成功记录")));
        d.note(QStringLiteral("%1 waiting").arg(CDriver::rowCount(QueueGrid(d)) - 1));
        return QueueRow(d, kPatientAddedCode) < 0;
    });
    // Every carry got through: no task is shown as failing.
    s.waitFor(QStringLiteral("no task shown as failing"), [](CDriver &d) {
        auto *failures = d.child<QLabel>(d.findView(kSyncView), "static2015");
        d.note(failures->text());
        // isHidden() is true only if the label itself was hidden; !isVisible() would also hold
        // when just a parent is out of sight.
        return failures->isHidden();
    });
});

// The text is the signal itself: syncAwaited waits for the same words, so both must change
// together.
const StepRegistrar syncTold("tell the transfer station its work is checked",
                             [](Step &s) { TellOtherDesk(s, QStringLiteral("transfer checked")); });

const StepRegistrar syncAwaited("serve the other workstation until its transfer is checked",
                                [](Step &s) { AwaitOtherDesk(s, QStringLiteral("transfer checked"), 200); });

} // namespace
