// The quick-reminder pane and the options page offscreen, on a Config.xml
// of each test's own: delays refused and taken, one reminder fired a
// minute, a fired text removed exactly, the hours the page accepts.
#include "bookingclock.h"
#include "bookingmodule.h"
#include "cclocknotice.h"
#include "cconfigpage.h"
#include "configxml.h"
#include "messagebox.h"
#include "testbus.h"

#include <QFile>
#include <QLineEdit>
#include <QCheckBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the reminder pane and the options page by calling their slots directly, without waiting
// for a real timer or clock. Sticky notices sent over the bus are collected in fired as
// "title|text", and message boxes are answered with Ok and their texts kept in boxes. The time
// comes from now, which starts at 09:00 on 5 March 2024. Pane and page store into the temporary
// Config.xml that SetUp names in Q8_CONFIG_XML, so SetUp has to finish before either is built.
class BookingRemindersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("Q8_CONFIG_XML", dir.filePath(QStringLiteral("Config.xml")).toLocal8Bit());
        bus.AddHandler(PM_UI_NOTIFY_STICKY, [this](intptr_t a, intptr_t b) {
            fired << QString::fromUtf8(BusArgA<PM_UI_NOTIFY_STICKY>(a)) + QLatin1Char('|') + QString::fromUtf8(BusArgB<PM_UI_NOTIFY_STICKY>(b));
        });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        // The lambda reads now at the moment of the call, so a test moves the time by assigning
        // the member.
        BookingClock::Set([this] { return now; });
    }

    void TearDown() override
    {
        // Both hooks capture this fixture and would point at a dead object if they outlived the
        // test.
        BookingClock::Set({});
        SetMessageBoxAnswerer({});
        EXPECT_TRUE(bus.Exit());
        qunsetenv("Q8_CONFIG_XML");
    }

    void Add(CClockNotice &pane, const char *hours, const char *minutes, const char *note)
    {
        // The fields are found by object name; renaming one in the pane makes findChild return
        // null and this line crash.
        pane.findChild<QLineEdit *>(QStringLiteral("hour"))->setText(QString::fromUtf8(hours));
        pane.findChild<QLineEdit *>(QStringLiteral("minute"))->setText(QString::fromUtf8(minutes));
        pane.findChild<QLineEdit *>(QStringLiteral("note"))->setText(QString::fromUtf8(note));
        pane.OnAdd();
    }

    // A file that cannot be opened reads as empty text.
    QString ConfigText() const
    {
        QFile file(dir.filePath(QStringLiteral("Config.xml")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    CTestBus &bus = CTestBus::Instance();
    QDateTime now{QDate(2024, 3, 5), QTime(9, 0)};
    QStringList fired, boxes;
};

} // namespace

// The sign is refused even where the sum would be positive: 1 hour and -30 minutes make 30, yet no
// reminder is added.
TEST_F(BookingRemindersTest, DelayMustBePositiveInTotal)
{
    CClockNotice pane(&CTestBus::BusSend, {});
    struct Case {
        const char *hours, *minutes;
        int taken;   // minutes of the reminder, 0 refused
    };
    // A sign, a unit or letters are refused, never read as 0; an empty field is 0.
    for (const Case &c : {Case{"0", "0", 0}, Case{"0", "-5", 0}, Case{"1", "-30", 0}, Case{"x", "20", 0}, Case{"1小时", "0", 0},
                          Case{"", "20", 20}, Case{"1", "30", 90}}) {
        boxes.clear();
        // Accepted reminders stay in the pane from case to case, so the count is taken afresh for
        // each one.
        const int before = int(pane.Items().size());
        Add(pane, c.hours, c.minutes, "n");
        if (!c.taken) {
            EXPECT_EQ(boxes, QStringList{QStringLiteral("请输入一个有效的时间间隔！")}) << c.hours << "/" << c.minutes;
            EXPECT_EQ(pane.Items().size(), before);
        } else {
            ASSERT_EQ(pane.Items().size(), before + 1);
            // Hours and minutes are added up in minutes: 1 and 30 give 1 * 60 + 30 = 90.
            EXPECT_EQ(pane.Items().last().minutes, c.taken);
        }
    }
    // The first accepted case was 20 minutes, and the text holds the due time: 09:00 plus 20 gives
    // 09:20.
    EXPECT_EQ(pane.Items().first().text, QStringLiteral("09:20提醒:n"));
}

TEST_F(BookingRemindersTest, OneReminderFiresAMinuteAndLeavesConfigExactly)
{
    CClockNotice pane(&CTestBus::BusSend, {});
    // Two identical reminders and a third are all due at 09:01, so both the one-per-tick rule and
    // the removal of duplicates can be seen.
    Add(pane, "0", "1", "a b");
    Add(pane, "0", "1", "a b");
    Add(pane, "0", "1", "third");
    EXPECT_EQ(ConfigText().count(QStringLiteral("<Notifer>09:01提醒:a b</Notifer>")), 2);

    // The clock still says 09:00 here: the tick itself brings a one-minute reminder due.
    pane.OnTimer();
    EXPECT_EQ(fired, QStringList{QStringLiteral("工作提醒|09:01提醒:a b")});
    // Removal takes out one matching entry; dropping all equal texts would lose the twin that has
    // not fired yet.
    EXPECT_EQ(ConfigText().count(QStringLiteral("<Notifer>09:01提醒:a b</Notifer>")), 1);
    pane.OnTimer();
    pane.OnTimer();
    EXPECT_EQ(fired.size(), 3);
    EXPECT_EQ(fired.last(), QStringLiteral("工作提醒|09:01提醒:third"));
    EXPECT_FALSE(ConfigText().contains(QStringLiteral("提醒:")));
}

TEST_F(BookingRemindersTest, PendingRemindersAreReadBackByTheirTimeOfDay)
{
    CClockNotice::KeepInConfig(QStringLiteral("09:30提醒:later"), true);
    CClockNotice::KeepInConfig(QStringLiteral("08:00提醒:past"), true);
    // The stored text has a time but no date, so the minutes are counted from the current time of
    // day: 09:30 less 09:10 is 20, and 08:00 less 09:10 is -70, although the day has changed.
    now = QDateTime(QDate(2024, 3, 6), QTime(9, 10));
    const QList<NOTICE_ITEM> pending = CClockNotice::ReadPending();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].minutes, 20);
    EXPECT_EQ(pending[1].minutes, -70);   // fires at the first tick
    CClockNotice pane(&CTestBus::BusSend, pending);
    pane.OnTimer();
    EXPECT_EQ(fired, QStringList{QStringLiteral("工作提醒|08:00提醒:past")});
}

TEST_F(BookingRemindersTest, OptionsPageAcceptsOnlyAnOrderedDayOfHours)
{
    CBookingModule module(&CTestBus::BusSend, nullptr);
    CConfigPage page(module);
    page.Load();
    struct Case {
        const char *begin, *end;
        bool applied;
    };
    // Hours must satisfy 0 <= begin <= end <= 24. Equal hours pass, while a refused pair shows a
    // box and makes OnApply return false.
    for (const Case &c : {Case{"22", "21", false}, Case{"-1", "8", false}, Case{"8", "25", false}, Case{"8", "8", true},
                          Case{"0", "24", true}}) {
        boxes.clear();
        page.findChild<QLineEdit *>(QStringLiteral("begin"))->setText(QString::fromUtf8(c.begin));
        page.findChild<QLineEdit *>(QStringLiteral("end"))->setText(QString::fromUtf8(c.end));
        EXPECT_EQ(page.OnApply(), c.applied) << c.begin << "-" << c.end;
        EXPECT_EQ(boxes.isEmpty(), c.applied);
    }
    // The last accepted pair was 0 to 24, and it must have reached both the module's options and
    // the file.
    EXPECT_EQ(module.Options().bookingEnd, 24);
    QString stored;
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("Booking"), QStringLiteral("bookingEnd"), stored));
    EXPECT_EQ(stored, QStringLiteral("24"));

    // Unticking the several-days box sets the one-day bit.
    const int before = module.Options().HintValue;
    // The bit is added to the value already there, so 7 would become 7 | 16 = 23.
    page.findChild<QCheckBox *>(QStringLiteral("severalDays"))->setChecked(false);
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(module.Options().HintValue, before | 16);
}
