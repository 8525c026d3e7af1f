// The text-message view "短信管理": a message written to 王小明 in the compose
// window waits in the queued tab; a reminder task of the booking module is
// made through 自动发送管理 and the booking module's own settings dialog.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {

// Queues a message and sets up an automatic reminder, both through the view 短信管理. composeMessage
// opens the view and leaves it open, and bookingTask starts from it, so the order matters. Each
// follows a chain of windows, waiting for one before acting in it, and ends by comparing the text
// of a grid row with what was typed.
const QString kView = QStringLiteral("短信管理");
const QString kCompose = QStringLiteral("写短信");
const QString kTasks = QStringLiteral("短信自动发送任务管理");
const QString kKinds = QStringLiteral("选择新增的短信任务类型");
const QString kBookingTask = QStringLiteral("预约短信任务配置");

// Throws when the view is closed, so this is for code that runs after OpenView; OpenView itself
// waits with findView, which may still give null.
QWidget *View(CDriver &d)
{
    QWidget *view = d.findView(kView);
    if (!view)
        throw StepFailed(QStringLiteral("the view 短信管理 is not open"));
    return view;
}

void OpenView(Step &s)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), kView);
    s.waitFor(QStringLiteral("the view 短信管理"), [](CDriver &d) { return d.findView(kView) != nullptr; });
}

const StepRegistrar composeMessage("write a message to 王小明 in 短信管理 and see it queued", [](Step &s) {
    OpenView(s);
    s.act([](CDriver &d) { d.click(d.button(View(d), kCompose)); });
    s.waitFor(QStringLiteral("the compose window"), [](CDriver &d) { return d.findWindow(kCompose); });
    s.act([](CDriver &d) {
        QWidget *compose = d.window(kCompose);
        d.type(d.child<QLineEdit>(compose, "recipientName"), Text(kPatients[0].name));
        // The number is typed with the country prefix, while the queued row awaited below shows it
        // without.
        d.type(d.child<QLineEdit>(compose, "recipientMobile"), QStringLiteral("+86") + Text(kPatients[0].mobile));
        d.click(d.button(compose, QStringLiteral("插入列表")));
    });
    s.waitFor(QStringLiteral("one recipient listed"), [](CDriver &d) {
        const QString count = d.child<QLabel>(d.window(kCompose), "recipientCount")->text();
        d.note(count);
        return count == QStringLiteral("发送列表(共1人)");
    });
    s.act([](CDriver &d) {
        QWidget *compose = d.window(kCompose);
        auto *text = d.child<QPlainTextEdit>(compose, "messageText");
        text->setFocus(Qt::OtherFocusReason);
        // The placeholder is typed as it stands; the queued row must show 王小明 in its place.
        d.typeKeys(text, QStringLiteral("<PatName>您好，明天复诊"));
        d.screenshot(QStringLiteral("clinic-day-sms-compose"), compose);
        d.clickLater(d.button(compose, QStringLiteral("确定")));
    });
    AnswerBox(s, QStringLiteral("发送请求保存成功！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the compose window hidden"), [](CDriver &d) { return !d.findWindow(kCompose); });
    // The lists are read when a tab is chosen.
    s.act([](CDriver &d) {
        auto *tabs = d.child<QTabBar>(View(d), "outboxTabs");
        // QTabBar reports a change only when the index differs, so choosing 0 while it is current
        // would reload nothing. Going to 1 first makes the return to 0 a real change.
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
    });
    s.waitFor(QStringLiteral("the message in 待发短信"), [](CDriver &d) {
        QWidget *view = View(d);
        const QList<QWidget *> grids = d.grids(view);
        // Joins the count label and the first data row into one string, as in 共有1条待发短信 followed by
        // 1|王小明 and the number. With no grid only the label is left, and the check fails.
        const QString seen = d.child<QLabel>(view, "outboxCount")->text() + QLatin1Char(' ') +
                             (grids.isEmpty() ? QString() : CDriver::rowTexts(grids.first(), 1).join(QLatin1Char('|')));
        d.note(seen);
        // Only the start and the end are compared, so the cells between the recipient and the
        // message may hold anything.
        return seen.startsWith(QStringLiteral("共有1条待发短信 1|王小明(13800000001);|")) &&
               seen.endsWith(QStringLiteral("|王小明您好，明天复诊"));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-sms-queued"), View(d)); });
});

const StepRegistrar bookingTask("make a booking reminder task through 自动发送管理 of 短信管理", [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.button(View(d), QStringLiteral("自动发送管理"))); });
    s.waitFor(QStringLiteral("the task list"), [](CDriver &d) { return d.findWindow(kTasks); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kTasks), QStringLiteral("新增任务"))); });
    s.waitFor(QStringLiteral("the task kinds"), [](CDriver &d) { return d.findWindow(kKinds); });
    s.act([](CDriver &d) {
        QWidget *kinds = d.window(kKinds);
        d.choose(d.child<QComboBox>(kinds, "kinds"), QStringLiteral("预约提前提醒"));
        d.clickLater(d.button(kinds, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the booking module's task settings"), [](CDriver &d) { return d.findWindow(kBookingTask); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kBookingTask);
        d.type(d.child<QLineEdit>(dialog, "name"), QStringLiteral("明日预约提醒"));
        auto *text = d.child<QPlainTextEdit>(dialog, "text");
        text->setFocus(Qt::OtherFocusReason);
        // The row awaited in the task list keeps both placeholders as typed, unlike the queued
        // message above.
        d.typeKeys(text, QStringLiteral("<PatName>明天<DateTime>请来复诊"));
        d.type(d.child<QLineEdit>(dialog, "hour"), QStringLiteral("09"));
        d.type(d.child<QLineEdit>(dialog, "minute"), QStringLiteral("30"));
        d.type(d.child<QLineEdit>(dialog, "days"), QStringLiteral("1"));
        d.choose(d.child<QComboBox>(dialog, "active"), QStringLiteral("启用"));
        d.screenshot(QStringLiteral("clinic-day-sms-booking-task"), dialog);
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the new task in the list"), [](CDriver &d) {
        QWidget *tasks = d.window(kTasks);
        const QList<QWidget *> grids = d.grids(tasks);
        // The new task is looked for in the last row; with four rows that is row 3. A list with
        // headings only gives row 0, which does not match.
        const QString seen = grids.isEmpty() ? QString() : CDriver::rowTexts(grids.first(), CDriver::rowCount(grids.first()) - 1).join(QLatin1Char('|'));
        d.note(seen);
        // 09 and 30 come back joined as 09:30, and the closing bar stands before an empty last
        // cell. The days typed above are not part of this text.
        return seen == QStringLiteral("启用|明日预约提醒|<PatName>明天<DateTime>请来复诊|09:30|");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-sms-tasks"), d.window(kTasks));
        d.window(kTasks)->close();
    });
    s.waitFor(QStringLiteral("the task list closed"), [](CDriver &d) { return !d.findWindow(kTasks); });
});

} // namespace
