// The appointment message-task dialog: what each kind asks for, the task it
// hands over, and an existing task left as it was until every entry passes.
#include "cdlgsmsconfig.h"
#include "messagebox.h"
#include "testbus.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Stands in for the receiver of saved tasks and answers message boxes at once, so accept() can be
// called without anyone at the screen.
class BookingSmsConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus.AddHandler(PM_DB_NEW_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_DB_NEW_ID>(b) = QStringLiteral("new"); });
        // The copy is taken before the delete. A nonzero b hands the task over to the receiver;
        // with zero it stays the sender's, as it must for the task on the stack in the second
        // test.
        bus.AddHandler(PM_SMS_SAVE_TASK, [this](intptr_t a, intptr_t b) {
            auto *task = BusArgA<PM_SMS_SAVE_TASK>(a);
            saved << *task;
            if (b)
                delete task;
        });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to go before the fixture does.
        SetMessageBoxAnswerer({});
        EXPECT_TRUE(bus.Exit());
    }

    // Name and text are filled validly for each case, so with a proper hour and minute only the
    // days can cause a refusal.
    static void Fill(QWidget &dialog, const char *hour, const char *minute, const char *days)
    {
        dialog.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("提醒"));
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("text"))->setPlainText(QStringLiteral("<Call>您好"));
        dialog.findChild<QLineEdit *>(QStringLiteral("hour"))->setText(QString::fromUtf8(hour));
        dialog.findChild<QLineEdit *>(QStringLiteral("minute"))->setText(QString::fromUtf8(minute));
        dialog.findChild<QLineEdit *>(QStringLiteral("days"))->setText(QString::fromUtf8(days));
    }

    CTestBus &bus = CTestBus::Instance();
    QList<SMS_TASK> saved;
    QStringList boxes;
};

} // namespace

TEST_F(BookingSmsConfigTest, DayCountOnlyForReminderAndMissedKinds)
{
    struct Case {
        int kind;
        const char *days;
        const char *refusal;     // null: saved
        const char *parameter;
    };
    // Kinds 101 and 103 take the day count, and "x" is refused like an empty entry. For 102 the
    // "7" goes into a hidden edit and the parameter is saved empty.
    const Case cases[] = {
        {100, "", nullptr, ""},  {101, "", "请填写天数！", nullptr}, {101, "x", "请填写天数！", nullptr},
        {101, "1", nullptr, "1"}, {102, "7", nullptr, ""},          {103, "2", nullptr, "2"},
    };
    for (const Case &c : cases) {
        saved.clear();
        boxes.clear();
        CDlgSmsConfig dialog(&CTestBus::BusSend, nullptr, c.kind);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("预约短信任务配置"));
        // The dialog is never shown, so isVisible() would be false for every kind; isHidden()
        // tells whether the edit itself was hidden.
        EXPECT_EQ(!dialog.findChild<QLineEdit *>(QStringLiteral("days"))->isHidden(), c.kind == 101 || c.kind == 103);
        Fill(dialog, "8", "5", c.days);
        dialog.accept();
        if (c.refusal) {
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.refusal)}) << c.kind << c.days;
            EXPECT_TRUE(saved.isEmpty());
            continue;
        }
        // Fatal, because saved[0] is read next.
        ASSERT_EQ(saved.size(), 1) << c.kind;
        // Hour and minute are joined as typed, without padding: "8" and "5" give "8:5".
        EXPECT_EQ(saved[0].time, QStringLiteral("8:5"));
        EXPECT_EQ(saved[0].kind, c.kind);
        EXPECT_EQ(saved[0].id, QStringLiteral("new"));
        EXPECT_EQ(saved[0].parameter, QString::fromUtf8(c.parameter));
    }
}

TEST_F(BookingSmsConfigTest, ExistingTaskStaysAsItWasUntilEveryEntryPasses)
{
    // Lives on the stack and is edited in place, so it must outlive the dialog.
    SMS_TASK task{"t1", "旧名", "旧文", "3", "0930", "", 102, true};
    CDlgSmsConfig dialog(&CTestBus::BusSend, &task, 102);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("kind"))->text(),
              QStringLiteral("预约确认短信：当预约确认时，会自动执行任务，发送提醒短信。"));
    dialog.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("新名"));
    dialog.accept();   // the stored time has no colon: both time edits are empty
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请填写完整发送时间！")});
    EXPECT_EQ(task.name, QStringLiteral("旧名"));
    dialog.findChild<QLineEdit *>(QStringLiteral("hour"))->setText(QStringLiteral("9"));
    dialog.findChild<QLineEdit *>(QStringLiteral("minute"))->setText(QStringLiteral("30"));
    dialog.accept();
    // One save after two accepts shows that the refused one sent nothing.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(task.name, QStringLiteral("新名"));
    EXPECT_EQ(task.time, QStringLiteral("9:30"));
    EXPECT_EQ(task.parameter, QStringLiteral("3"));   // a kind without days keeps the old value
    EXPECT_TRUE(task.active);
}
