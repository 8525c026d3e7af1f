// The text-message view "短信管理": a message written to 王小明 in the compose
// window, which says no workstation sends, waits in the queued tab; a reminder task of the booking module is
// made through 自动发送管理 and the booking module's own settings dialog; a
// template made in 模板管理 fills the compose window, and the hospital name
// set in 短信相关设置 replaces <Hospital> in the message queued with it.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {

// Runs four steps over the message view and the dialogs its buttons open. The steps build on each
// other through what the application keeps: the first opens the view and queues a message, the
// template step leaves a filled compose window behind, and the last step confirms that window and
// expects two messages in the queue. Each step clicks, waits for the window that should appear or
// go, and only then touches the next one. What was queued is read back through QueuedList, which
// gathers the count label and the grid rows into one value.
const QString kSmsView = QStringLiteral("短信管理");
const QString kCompose = QStringLiteral("写短信");
const QString kTasks = QStringLiteral("短信自动发送任务管理");
const QString kKinds = QStringLiteral("选择新增的短信任务类型");
const QString kBookingTask = QStringLiteral("预约短信任务配置");
const QString kTemplates = QStringLiteral("短信模板管理");
const QString kTemplateEditor = QStringLiteral("短信模板设置");
const QString kSettings = QStringLiteral("短信相关设置");
const QString kTemplateName = QStringLiteral("复诊通知");
const QString kTemplateText = QStringLiteral("<PatName>您好，<Hospital>提醒您明天复诊");
const QString kHospital = QStringLiteral("康乐口腔");

QWidget *SmsView(CDriver &d)
{
    // Looked up anew on each call, so a view that was closed in between fails the step with a
    // readable reason instead of being used through an old pointer.
    QWidget *view = d.findView(kSmsView);
    if (!view)
        throw StepFailed(QStringLiteral("the view 短信管理 is not open"));
    return view;
}

// The compose window from 写短信 of the view.
void OpenCompose(Step &s)
{
    // SmsView throws when the view is not open, so SmsOpenView has to have run before this.
    s.act([](CDriver &d) { d.click(d.button(SmsView(d), kCompose)); });
    s.waitFor(QStringLiteral("the compose window"), [](CDriver &d) { return d.findWindow(kCompose); });
}

// The queued tab as shown (read again first when reread: what another
// station queued shows only then): the count it shows, the rows it lists,
// and those of the messages to 王小明 (a busy chain's queue lists others
// beside them, in no order).
struct Queued {
    QString count;
    // Counts the rows below the heading in all grids of the view, whoever the message is for,
    // because the label counts them all too.
    int listed = 0;
    QStringList ours;
    // Holds only when label and grid agree: with two rows listed the label must read 共有2条待发短信. A
    // state where just one of them has been updated does not pass.
    bool countsItsRows() const { return count == QStringLiteral("共有%1条待发短信").arg(listed); }
    QString seen() const { return count + u' ' + ours.join(QStringLiteral(" / ")); }
};

// Takes one reading of the queue without waiting, so callers put it inside a waitFor condition.
// With reread false the tabs are left as they are, which shows whether the view updated by itself.
Queued QueuedList(CDriver &d, bool reread = true)
{
    QWidget *view = SmsView(d);
    auto *tabs = d.child<QTabBar>(view, "outboxTabs");
    if (reread) {
        // QTabBar reports a change only when the index really changes. Setting 0 while tab 0 is
        // current would do nothing, so the switch to 1 and back forces the rereading.
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
    }
    Queued queued;
    queued.count = d.child<QLabel>(view, "outboxCount")->text();
    for (QWidget *grid : d.grids(view)) {
        // Row 0 is the heading, so reading starts at 1. The listed counter moves with row but is
        // not reset for the next grid.
        for (int row = 1; row < CDriver::rowCount(grid); ++row, ++queued.listed) {
            const QString cells = CDriver::rowTexts(grid, row).join(u'|');
            // The cells are joined with bars, and the bars in the pattern tie it to a whole cell.
            // A message that lists a second recipient in that cell, or has another number for him,
            // is counted in listed but not put into ours.
            if (cells.contains(QStringLiteral("|王小明(13800000001);|")))
                queued.ours << cells;
        }
    }
    return queued;
}

void SmsOpenView(Step &s)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), kSmsView);
    s.waitFor(QStringLiteral("the view 短信管理"), [](CDriver &d) { return d.findView(kSmsView) != nullptr; });
}

// This message stays in the queue, and the step that sets the hospital name counts on finding it
// there.
const StepRegistrar composeMessage("write a message to 王小明 in 短信管理 and see it queued", [](Step &s) {
    SmsOpenView(s);
    s.act([](CDriver &d) { d.click(d.button(SmsView(d), kCompose)); });
    s.waitFor(QStringLiteral("the compose window"), [](CDriver &d) { return d.findWindow(kCompose); });
    // No desk of the day is the sending station: the message would wait unseen.
    s.waitFor(QStringLiteral("the notice that no workstation sends"), [](CDriver &d) {
        // findChild gives null when the label does not exist, which merely leaves the condition
        // unmet and puts "no notice" in the note. The text is read only after the null and
        // visibility tests.
        auto *notice = d.window(kCompose)->findChild<QLabel *>(QStringLiteral("noSendingStation"));
        d.note(notice ? notice->text() : QStringLiteral("no notice"));
        return notice && notice->isVisible() && notice->text().startsWith(QStringLiteral("没有工作站在发送短信"))
               && notice->text().contains(QStringLiteral("将本机设为短信主机"));
    });
    s.act([](CDriver &d) {
        QWidget *compose = d.window(kCompose);
        d.type(d.child<QLineEdit>(compose, "recipientName"), Text(kPatients[0].name));
        // The number is typed with +86 in front, while QueuedList looks for the name followed by
        // the bare number. The queued row matches only if the prefix has been dropped on the way.
        d.type(d.child<QLineEdit>(compose, "recipientMobile"), QStringLiteral("+86") + Text(kPatients[0].mobile));
        d.click(d.button(compose, QStringLiteral("插入列表")));
    });
    // The list must hold its one recipient before the text is confirmed, since the message goes to
    // the people listed and not to what stands in the input fields.
    s.waitFor(QStringLiteral("one recipient listed"), [](CDriver &d) {
        const QString count = d.child<QLabel>(d.window(kCompose), "recipientCount")->text();
        d.note(count);
        return count == QStringLiteral("发送列表(共1人)");
    });
    s.act([](CDriver &d) {
        QWidget *compose = d.window(kCompose);
        auto *text = d.child<QPlainTextEdit>(compose, "messageText");
        text->setFocus(Qt::OtherFocusReason);
        // The placeholder is typed as it stands. The queued row must later end with 王小明您好，明天复诊, so
        // this also checks that <PatName> is replaced by the recipient's name.
        d.typeKeys(text, QStringLiteral("<PatName>您好，明天复诊"));
        d.screenshot(QStringLiteral("clinic-day-sms-compose"), compose);
        d.clickLater(d.button(compose, QStringLiteral("确定")));
    });
    AnswerBox(s, QStringLiteral("发送请求保存成功！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the compose window hidden"), [](CDriver &d) { return !d.findWindow(kCompose); });
    // Shown at once, without switching tabs.
    s.waitFor(QStringLiteral("the message in 待发短信"), [](CDriver &d) {
        const Queued queued = QueuedList(d, false);
        d.note(queued.seen());
        // Exactly one row is wanted: a message to him left from an earlier run fails this just as
        // a missing one does. The bar before the text means that the last cell holds this text and
        // nothing else.
        return queued.countsItsRows() && queued.ours.size() == 1
               && queued.ours.first().endsWith(QStringLiteral("|王小明您好，明天复诊"));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-sms-queued"), SmsView(d)); });
});

// Goes through three windows, the task list, the choice of kind and the booking settings, each
// opened by a button of the one before. Each is waited for by its title, because d.window is asked
// for it right afterwards.
const StepRegistrar bookingTask("make a booking reminder task through 自动发送管理 of 短信管理", [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.button(SmsView(d), QStringLiteral("自动发送管理"))); });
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
        d.typeKeys(text, QStringLiteral("<PatName>明天<DateTime>请来复诊"));
        // Hour and minute are separate fields here but come back in the task list as one cell,
        // 09:30.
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
        // The last row is taken for the new task, so tasks already listed above it do no harm.
        // With no grid yet the text stays empty and cannot match.
        const QString seen = grids.isEmpty() ? QString() : CDriver::rowTexts(grids.first(), CDriver::rowCount(grids.first()) - 1).join(QLatin1Char('|'));
        d.note(seen);
        // The bar at the end stands for a blank fifth cell, as join puts bars only between cells.
        // The placeholders must appear unreplaced, since a task has no patient to fill them from.
        return seen == QStringLiteral("启用|明日预约提醒|<PatName>明天<DateTime>请来复诊|09:30|");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-sms-tasks"), d.window(kTasks));
        d.window(kTasks)->close();
    });
    s.waitFor(QStringLiteral("the task list closed"), [](CDriver &d) { return !d.findWindow(kTasks); });
});

const StepRegistrar makeTemplate("make a template in 模板管理 and use it in 写短信", [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.button(SmsView(d), QStringLiteral("模板管理"))); });
    s.waitFor(QStringLiteral("the template list"), [](CDriver &d) { return d.findWindow(kTemplates); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kTemplates), QStringLiteral("添 加"))); });
    s.waitFor(QStringLiteral("the template editor"), [](CDriver &d) { return d.findWindow(kTemplateEditor); });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kTemplateEditor);
        d.type(d.child<QLineEdit>(editor, "templateName"), kTemplateName);
        auto *text = d.child<QPlainTextEdit>(editor, "templateText");
        text->setFocus(Qt::OtherFocusReason);
        d.typeKeys(text, kTemplateText);
        d.screenshot(QStringLiteral("clinic-day-sms-template"), editor);
        d.clickLater(d.button(editor, QStringLiteral("保 存")));
    });
    AnswerBox(s, QStringLiteral("保存成功！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the template listed"), [](CDriver &d) {
        // The list is judged only after the editor has gone, so the step does not go on to the
        // list's close button while the editor is still open.
        if (d.findWindow(kTemplateEditor))
            return false;
        const QList<QWidget *> grids = d.grids(d.window(kTemplates));
        // Row 1 is the first below the heading, so the template has to head the list; another one
        // above it would keep this from holding.
        const QString seen = grids.isEmpty() ? QString() : CDriver::rowTexts(grids.first(), 1).join(u'|');
        d.note(seen);
        return seen == kTemplateName + u'|' + kTemplateText;
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kTemplates), QStringLiteral("关 闭"))); });
    s.waitFor(QStringLiteral("the template list closed"), [](CDriver &d) { return !d.findWindow(kTemplates); });
    // The compose window offers the template and fills its text; 王小明 is
    // listed, and the window is put away until the hospital name is set.
    OpenCompose(s);
    s.act([](CDriver &d) {
        QWidget *compose = d.window(kCompose);
        d.choose(d.child<QComboBox>(compose, "templates"), kTemplateName);
        d.type(d.child<QLineEdit>(compose, "recipientName"), Text(kPatients[0].name));
        // Typed without the country prefix this time, so both ways of entering the number are used
        // across the steps.
        d.type(d.child<QLineEdit>(compose, "recipientMobile"), Text(kPatients[0].mobile));
        d.click(d.button(compose, QStringLiteral("插入列表")));
    });
    s.waitFor(QStringLiteral("the template's text and one recipient"), [](CDriver &d) {
        QWidget *compose = d.window(kCompose);
        const QString seen = d.child<QLabel>(compose, "recipientCount")->text() + u' ' +
                             d.child<QPlainTextEdit>(compose, "messageText")->toPlainText();
        d.note(seen);
        // Count and text are compared as one string. The text must still show <PatName> and
        // <Hospital> as typed: choosing a template copies it, and the names are put in only for
        // the queued message.
        return seen == QStringLiteral("发送列表(共1人) ") + kTemplateText;
    });
    // Cancelling must hide the window without clearing it, because the next step confirms it
    // without entering a recipient or a text.
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kCompose), QStringLiteral("取消"))); });
    s.waitFor(QStringLiteral("the compose window hidden"), [](CDriver &d) { return !d.findWindow(kCompose); });
});

// Needs the compose window as the template step left it, with one recipient and the template's
// text.
const StepRegistrar hospitalName("set the hospital name in 短信相关设置 and see <Hospital> replaced", [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.button(SmsView(d), QStringLiteral("设置"))); });
    s.waitFor(QStringLiteral("the settings dialog"), [](CDriver &d) { return d.findWindow(kSettings); });
    s.act([](CDriver &d) {
        QWidget *settings = d.window(kSettings);
        d.type(d.child<QLineEdit>(settings, "hospitalName"), kHospital);
        d.screenshot(QStringLiteral("clinic-day-sms-settings"), settings);
        d.clickLater(d.button(settings, QStringLiteral("保存")));
    });
    // The new name must be saved before the message is confirmed, or <Hospital> would be replaced
    // from the old setting.
    s.waitFor(QStringLiteral("the settings dialog closed"), [](CDriver &d) { return !d.findWindow(kSettings); });
    // The message kept in the compose window goes out with the name put in.
    OpenCompose(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kCompose), QStringLiteral("确定"))); });
    AnswerBox(s, QStringLiteral("发送请求保存成功！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the compose window hidden"), [](CDriver &d) { return !d.findWindow(kCompose); });
    s.waitFor(QStringLiteral("the message with the hospital's name in 待发短信"), [](CDriver &d) {
        // Switches the tabs first, unlike the check after the first message, so this one does not
        // depend on the view refreshing by itself.
        const Queued queued = QueuedList(d);
        d.note(queued.seen());
        // Two rows are his: the first step's message and this one. filter picks the rows
        // containing the finished text, in which <PatName>您好，<Hospital>提醒您明天复诊 has become
        // 王小明您好，康乐口腔提醒您明天复诊, so the order of the two does not matter.
        return queued.countsItsRows() && queued.ours.size() == 2
               && queued.ours.filter(QStringLiteral("|王小明您好，康乐口腔提醒您明天复诊")).size() == 1;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-sms-hospital"), SmsView(d)); });
});

} // namespace
