// The settings dialog of the patient message tasks: what it shows for each
// kind, what it refuses, and the task it hands to the message service.
#include "cdlgsmsconfig.h"
#include "patientbus.h"
#include "testbus.h"
#include "testcapture.h"

#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <climits>

namespace {

// The values go in by position, so a row reads name, text, hour, minute, days. They stay raw UTF-8
// text because the refused entries are ones that no number type could hold.
struct Entries {
    const char *name;
    const char *text;
    const char *hour;
    const char *minute;
    const char *days;
};

// Plays the message service for the dialog. The bus handlers copy each task sent for saving into
// saved and its new flag into newFlags, at the same index, and the tests compare both with what
// was put into the widgets.
class SmsConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids count up from id1, so a test can name the id it expects, and newIds still at 0
        // proves that none was asked for.
        bus.AddHandler(PM_DB_NEW_ID, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("id%1").arg(++newIds);
        });
        bus.AddHandler(PM_SMS_SAVE_TASK, [this](intptr_t a, intptr_t b) {
            auto *task = reinterpret_cast<SMS_TASK *>(a);
            // The copy has to come before the delete below. With b at 0 the task belongs to the
            // caller, here a local variable of the test, and must not be deleted.
            saved.append(*task);
            newFlags.append(int(b));
            if (b)
                delete task;   // the message service owns a new task from here
        });
        BindPatientBus(&CTestBus::BusSend, nullptr);
    }
    void TearDown() override
    {
        // The bus is one shared instance and the handlers capture this fixture, so the dialog code
        // is unbound and the bus shut down before the members they write to are gone.
        BindPatientBus(nullptr, nullptr);
        bus.Exit();
    }

    template <typename T> static T *Child(CDlgSmsConfig &dialog, const char *name)
    {
        // Widgets are found by object name and type, so renaming one in the dialog compiles but
        // fails here. EXPECT is used since ASSERT cannot leave a function that returns a value.
        T *child = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // setText gets past the check made on key presses, so entries such as "-1" or "3天" reach the
    // check behind the OK button.
    static void Fill(CDlgSmsConfig &dialog, const Entries &e)
    {
        Child<QLineEdit>(dialog, "name")->setText(QString::fromUtf8(e.name));
        Child<QPlainTextEdit>(dialog, "text")->setPlainText(QString::fromUtf8(e.text));
        Child<QLineEdit>(dialog, "hour")->setText(QString::fromUtf8(e.hour));
        Child<QLineEdit>(dialog, "minute")->setText(QString::fromUtf8(e.minute));
        Child<QLineEdit>(dialog, "days")->setText(QString::fromUtf8(e.days));
    }
    // click() runs the connected slots before it returns, so the result and the boxes can be read
    // at once, without exec().
    static void PressOk(CDlgSmsConfig &dialog) { Child<QPushButton>(dialog, "ok")->click(); }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    int newIds = 0;
    QList<SMS_TASK> saved;
    QList<int> newFlags;
};

TEST_F(SmsConfigTest, RefusesMissingOrNegativeEntriesAndSendsNothing)
{
    // Each row spoils one entry and leaves the others good, so the message can be put down to that
    // entry. "3天", "1,000" and "2.5" begin with a valid number and are still refused: the whole
    // text has to be one.
    const struct {
        Entries entries;
        const char *message;
    } cases[] = {
        {{"", "祝<PatName>生日快乐", "9", "30", "0"}, "请填写任务名称！"},
        {{"生日", "", "9", "30", "0"}, "请填写短信内容！"},
        {{"生日", "祝福", "", "30", "0"}, "请填写完整发送时间！"},
        {{"生日", "祝福", "9", "", "0"}, "请填写完整发送时间！"},
        {{"生日", "祝福", "9", "30", "-1"}, "天数参数，请填写一个大于或等于零的数字！"},
        {{"生日", "祝福", "9", "30", " -3天"}, "天数参数，请填写一个大于或等于零的数字！"},
        {{"生日", "祝福", "9", "30", "abc"}, "天数参数，请填写一个大于或等于零的数字！"},
        {{"生日", "祝福", "9", "30", "3天"}, "天数参数，请填写一个大于或等于零的数字！"},
        {{"生日", "祝福", "9", "30", "1,000"}, "天数参数，请填写一个大于或等于零的数字！"},
        {{"生日", "祝福", "9", "30", "2.5"}, "天数参数，请填写一个大于或等于零的数字！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        CDlgSmsConfig dialog(nullptr, 201);
        Fill(dialog, c.entries);
        PressOk(dialog);
        // Comparing with a list of one proves that a single box came up, and that the texts of the
        // case before were taken out.
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QString::fromUtf8(c.message)});
        // A QDialog starts with this result, so the line shows that OK did not accept the dialog.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(SmsConfigTest, NewTaskIsHandedOverAsTyped)
{
    CDlgSmsConfig dialog(nullptr, 201);
    EXPECT_EQ(Child<QComboBox>(dialog, "active")->currentIndex(), -1);
    // The empty day entry is allowed and becomes "0" in the task, unlike "abc", which is refused.
    Fill(dialog, {"治疗后", "<Call><PatName>您好", "8", "5", ""});
    PressOk(dialog);

    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(saved.size(), 1);
    // This is the handler's copy; the task the dialog made has already been deleted there.
    const SMS_TASK &task = saved[0];
    EXPECT_EQ(task.id, QStringLiteral("id1"));
    EXPECT_EQ(task.kind, 201);
    EXPECT_EQ(task.name, QStringLiteral("治疗后"));
    EXPECT_EQ(task.text, QStringLiteral("<Call><PatName>您好"));
    EXPECT_EQ(task.time, QStringLiteral("8:5"));   // no padding
    EXPECT_EQ(task.parameter, QStringLiteral("0"));
    EXPECT_FALSE(task.active);                     // combo never touched
    EXPECT_EQ(newFlags, QList<int>{1});
}

// The day field refuses what is no day count as it is typed.
TEST_F(SmsConfigTest, DayFieldTakesWholeDaysOnly)
{
    CDlgSmsConfig dialog(nullptr, 201);
    QLineEdit *days = Child<QLineEdit>(dialog, "days");
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"7", "7"}, {"12天", "12"}, {"-1", "1"}, {"2.5", "25"}, {"1,000", "1000"}, {"abc", ""}, {"99999", "9999"}};
    for (const auto &c : cases) {
        // One field serves all the cases, so what the last one left has to go first.
        days->clear();
        for (const QChar key : QString::fromUtf8(c.typed)) {   // keyClicks takes ASCII only
            // The character travels as the text of the event, since the key code says nothing. A
            // refused one is dropped and typing goes on: "-1" loses its sign and leaves "1", "2.5"
            // leaves "25", and the fifth 9 of "99999" finds no room.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
            QApplication::sendEvent(days, &press);
        }
        EXPECT_EQ(days->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST_F(SmsConfigTest, ShowsTheTextsOfEachKind)
{
    CDlgSmsConfig birthday(nullptr, 200);
    EXPECT_EQ(birthday.windowTitle(), QStringLiteral("生日祝福短信任务"));
    EXPECT_EQ(Child<QLabel>(birthday, "daysBefore")->text(), QStringLiteral("提前"));
    EXPECT_EQ(Child<QLabel>(birthday, "daysAfter")->text(), QStringLiteral("天发送短信（填0表示当天发送）"));
    EXPECT_EQ(Child<QLabel>(birthday, "hint")->text(), QString());

    // By position: id, name, text, parameter, time, lasttime, kind, active. The time is split at
    // the colon and kept as text, so "18:00" gives "18" and "00" and not "0".
    SMS_TASK task{"t2", "治疗后", "<PatName>您好", "1", "18:00", "2024-03-04", 201, true};
    CDlgSmsConfig treated(&task, 201);
    EXPECT_EQ(treated.windowTitle(), QStringLiteral("治疗完成后短信"));
    EXPECT_EQ(Child<QLabel>(treated, "daysBefore")->text(), QStringLiteral("对"));
    EXPECT_EQ(Child<QLabel>(treated, "daysAfter")->text(), QStringLiteral("天前挂号并治疗完成的患者发送短信"));
    EXPECT_EQ(Child<QLabel>(treated, "hint")->text(), QStringLiteral("填0表示当天，填1表示昨天"));
    EXPECT_EQ(Child<QLineEdit>(treated, "name")->text(), task.name);
    EXPECT_EQ(Child<QPlainTextEdit>(treated, "text")->toPlainText(), task.text);
    EXPECT_EQ(Child<QLineEdit>(treated, "hour")->text(), QStringLiteral("18"));
    EXPECT_EQ(Child<QLineEdit>(treated, "minute")->text(), QStringLiteral("00"));
    EXPECT_EQ(Child<QLineEdit>(treated, "days")->text(), QStringLiteral("1"));
    EXPECT_EQ(Child<QComboBox>(treated, "active")->currentText(), QStringLiteral("启用"));
}

TEST_F(SmsConfigTest, ExistingTaskIsChangedInPlace)
{
    // A stored time without a colon leaves both time edits empty.
    SMS_TASK task{"t1", "生日", "祝福", "2", "0930", "2024-03-04", 200, false};
    CDlgSmsConfig dialog(&task, 200);
    Child<QLineEdit>(dialog, "name")->setText(QStringLiteral("生日问候"));
    PressOk(dialog);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("请填写完整发送时间！")});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(task.name, QStringLiteral("生日问候"));   // set before the stop, stored by nobody yet

    // The same dialog goes on after the refusal. The new name is already in the task, so just the
    // time and the state are left to set.
    Child<QLineEdit>(dialog, "hour")->setText(QStringLiteral("09"));
    Child<QLineEdit>(dialog, "minute")->setText(QStringLiteral("30"));
    Child<QComboBox>(dialog, "active")->setCurrentText(QStringLiteral("启用"));
    PressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An existing task keeps its id, so no new one is asked for, and the flag 0 below tells the
    // service that it does not own the task.
    EXPECT_EQ(newIds, 0);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(newFlags, QList<int>{0});
    EXPECT_EQ(task.time, QStringLiteral("09:30"));
    EXPECT_EQ(task.parameter, QStringLiteral("2"));
    EXPECT_TRUE(task.active);
    EXPECT_EQ(task.id, QStringLiteral("t1"));
    EXPECT_EQ(task.kind, 200);
    // The dialog has no entry for this value and must hand it back untouched.
    EXPECT_EQ(task.lasttime, QStringLiteral("2024-03-04"));
}

} // namespace
