// The sending station against a fake gateway on 127.0.0.1: what each answer
// does to a row, which rows and numbers go out in which posts, and the daily
// run of the automatic tasks.
#include "smsfixture.h"

#include "fakegateway.h"

#include "smsgateway.h"
#include "smsoutbox.h"

#include "messagebox.h"
#include "smssender.h"

namespace {

struct AnswerCase {
    int status;
    const char *row;   // "Box|Reason|sendTime" afterwards
};

const AnswerCase kAnswerCases[] = {
    {302, "Sdok||2026-03-05 08:00"},
    {502, "Fail|用户名密码错误|2026-03-05 08:00"},
    {304, "Fail|余额不足|2026-03-05 08:00"},
    {403, "Fail|其他错误原因|2026-03-05 08:00"},
    {200, "Send||"},
};

QString NumbersOf(int count)
{
    QString number;
    for (int i = 0; i < count; ++i)
        number += QStringLiteral("p%1(139%2);").arg(i).arg(i, 8, 10, QLatin1Char('0'));
    return number;
}

} // namespace

TEST_F(SmsTest, GatewayAnswerSettlesTheRow)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into sms_template(id,name,text,type) values('1','clinic','p&w',-1)")));
    CFakeGateway gateway;
    for (const AnswerCase &c : kAnswerCases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from notemsg")));
        QueueRow(QStringLiteral("m1"), QStringLiteral("您好"), QStringLiteral("王(13812345678);"),
                 QStringLiteral("2026-03-05 07:59"));
        gateway.SetStatus(c.status);
        CSmsSender sender(&CTestBus::BusSend, gateway.Host());
        sender.RunCycle();
        EXPECT_EQ(db.Rows(QStringLiteral("select Box,Reason,sendTime from notemsg")).value(0).join(QLatin1Char('|')),
                  QString::fromUtf8(c.row))
            << c.status;
    }
    const QList<CFakeGateway::Request> requests = gateway.Requests();
    ASSERT_EQ(requests.size(), int(std::size(kAnswerCases)));
    EXPECT_EQ(requests.first().path, QByteArray("/tolvsms/SendMessage.do"));
    const QByteArray body = requests.first().body;
    EXPECT_EQ(CFakeGateway::Field(body, "fusername"), QStringLiteral("clinic"));
    EXPECT_EQ(CFakeGateway::Field(body, "fpassword"), QStringLiteral("p&w"));
    EXPECT_EQ(CFakeGateway::Field(body, "fphone"), QStringLiteral("13812345678;"));
    EXPECT_EQ(CFakeGateway::Field(body, "fcontent"), QStringLiteral("您好"));
}

// A message that cannot leave stays queued for the next cycle, shows why,
// and the sending station is told once, not every cycle; once a post is
// answered the reason goes and a later failure is told again.
TEST_F(SmsTest, UnreachableGatewayLeavesRowsQueuedShowsWhyAndTellsTheStationOnce)
{
    QueueRow(QStringLiteral("m1"), QStringLiteral("x"), QStringLiteral("王(13812345678);"), QStringLiteral("2026-03-05 07:00"));
    QString closedPort;
    {
        CFakeGateway gone;
        closedPort = gone.Host();
    }
    QStringList told;
    const auto tell = [&told](const QString &text) { told << text; };
    for (const QString &host : {closedPort, QString()}) {
        told.clear();
        CSmsSender sender(&CTestBus::BusSend, host, nullptr, tell);
        sender.RunCycle();
        sender.RunCycle();
        EXPECT_EQ(db.Rows(QStringLiteral("select Box,Reason from notemsg")),
                  (QList<QStringList>{{"Send", QString::fromUtf8(CSmsSender::kUnreachable)}}))
            << host.toStdString();
        ASSERT_EQ(told.size(), 1) << host.toStdString();
        EXPECT_TRUE(told[0].contains(host.isEmpty() ? QStringLiteral("未设置") : host)) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("1条短信未能发出"))) << told[0].toStdString();
    }

    CFakeGateway gateway;
    gateway.SetStatus(302);
    told.clear();
    CSmsSender sender(&CTestBus::BusSend, gateway.Host(), nullptr, tell);
    sender.RunCycle();
    EXPECT_EQ(db.Rows(QStringLiteral("select Box,Reason from notemsg")), (QList<QStringList>{{"Sdok", ""}}));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(SmsTest, PostsSplitNumbersAndTextAndSkipLaterRows)
{
    CFakeGateway gateway;
    gateway.SetStatus(200);   // unrecognised: every row stays queued, so each cycle posts it all again
    QueueRow(QStringLiteral("many"), QString(130, QLatin1Char('a')), NumbersOf(250), QStringLiteral("2026-03-05 08:00"));
    QueueRow(QStringLiteral("later"), QStringLiteral("x"), QStringLiteral("王(13812345678);"), QStringLiteral("2026-03-05 08:01"));
    QueueRow(QStringLiteral("short"), QStringLiteral("y"), QStringLiteral("李(1381234);"), QStringLiteral("2026-03-05 07:00"));
    CSmsSender sender(&CTestBus::BusSend, gateway.Host());
    sender.RunCycle();
    const QList<CFakeGateway::Request> requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 9);
    QList<int> batchSizes;
    for (int i = 0; i < requests.size(); i += 3) {
        batchSizes << int(CFakeGateway::Field(requests[i].body, "fphone").count(QLatin1Char(';')));
        EXPECT_EQ(CFakeGateway::Field(requests[i].body, "fcontent").size(), 60);
        EXPECT_EQ(CFakeGateway::Field(requests[i + 2].body, "fcontent").size(), 10);
    }
    EXPECT_EQ(batchSizes, (QList<int>{100, 100, 50}));
}

// Parts hold at most the length in characters as read: a surrogate pair or
// an emoji sequence is never cut between two messages.
TEST(SmsGatewayTest, TextIsSplitOnCharacters)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");                                   // one surrogate pair
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");   // man, joiner, woman
    const struct {
        QString text;
        int length;
        QStringList parts;
    } cases[] = {
        {QString(), 3, {}},
        {QStringLiteral("您好明天复诊"), 4, {QStringLiteral("您好明天"), QStringLiteral("复诊")}},
        {QStringLiteral("ab") + face + QStringLiteral("cd"), 3, {QStringLiteral("ab") + face, QStringLiteral("cd")}},
        {QStringLiteral("a") + face + face, 2, {QStringLiteral("a") + face, face}},
        {QStringLiteral("x") + family + QStringLiteral("y"), 2, {QStringLiteral("x") + family, QStringLiteral("y")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CSmsGateway::SplitText(c.text, c.length), c.parts) << c.text.toStdString();
}

TEST(SmsGatewayTest, PartLengthFollowsTheParameterWithinBounds)
{
    const struct {
        int current;
        const char *parameter;
        int expected;
    } cases[] = {{60, "", 60}, {90, "", 90}, {60, "30", 60}, {60, "70", 70}, {60, "5000", 1020}};
    for (const auto &c : cases)
        EXPECT_EQ(CSmsGateway::PartLength(c.current, QString::fromUtf8(c.parameter)), c.expected) << c.parameter;
}

TEST_F(SmsTest, DueTaskRunsOncePerDay)
{
    InsertTask(QStringLiteral("morning1"), 101, QStringLiteral("08:00"), true);
    InsertTask(QStringLiteral("evening1"), 102, QStringLiteral("18:00"), true);
    InsertTask(QStringLiteral("switchof"), 103, QStringLiteral("07:00"), false);
    InsertTask(QStringLiteral("randaybf"), 200, QStringLiteral("07:00"), true, QStringLiteral("2026-03-05 07:00"));
    QStringList ran;
    bus.AddHandler(PM_SMS_RUN_TASK, [&ran](intptr_t a, intptr_t) { ran << BusArgA<PM_SMS_RUN_TASK>(a)->id; });
    CSmsSender sender(&CTestBus::BusSend, QString());

    const struct {
        QDateTime at;
        QStringList expected;
    } cycles[] = {
        {QDateTime(QDate(2026, 3, 5), QTime(7, 59)), {}},
        {QDateTime(QDate(2026, 3, 5), QTime(8, 0)), {"morning1"}},
        {QDateTime(QDate(2026, 3, 5), QTime(8, 30)), {}},
        {QDateTime(QDate(2026, 3, 5), QTime(18, 0)), {"evening1"}},
        {QDateTime(QDate(2026, 3, 6), QTime(9, 0)), {"randaybf", "morning1"}},
    };
    for (const auto &cycle : cycles) {
        ran.clear();
        now = cycle.at;
        sender.RunCycle();
        EXPECT_EQ(ran, cycle.expected) << cycle.at.toString().toStdString();
    }
    EXPECT_EQ(db.Value(QStringLiteral("select lasttime from sms_template where id='morning1'")),
              QStringLiteral("2026-03-06 09:00"));
    EXPECT_EQ(fakes.sent.last().event, NET_SMS_TASK_CHANGED);
}

namespace {

struct NameCase {
    const char *name;
    const char *posted;   // the fphone field posted for "name" with 13812345678 and 李 with 13912345678
};

const NameCase kNameCases[] = {
    {"王小明(父)", "13812345678;13912345678;"},
    {"王(妈妈) 小明", "13812345678;13912345678;"},
    {"a;b(", "13812345678;13912345678;"},
    {"x);y", "13812345678;13912345678;"},
    {" ", "13812345678;13912345678;"},
};

} // namespace

TEST_F(SmsTest, NamesWithBracketsAndSemicolonsPostTheirOwnNumbers)
{
    CFakeGateway gateway;
    for (const NameCase &c : kNameCases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from notemsg")));
        const QString number = SmsOutbox::Entry(QString::fromUtf8(c.name), QStringLiteral("13812345678"))
                               + SmsOutbox::Entry(QStringLiteral("李"), QStringLiteral("13912345678"));
        QueueRow(QStringLiteral("m1"), QStringLiteral("您好"), number, QStringLiteral("2026-03-05 07:59"));
        gateway.SetStatus(302);
        CSmsSender sender(&CTestBus::BusSend, gateway.Host());
        sender.RunCycle();
        ASSERT_FALSE(gateway.Requests().isEmpty()) << c.name;
        EXPECT_EQ(CFakeGateway::Field(gateway.Requests().last().body, "fphone"), QString::fromUtf8(c.posted)) << c.name;
    }
    // Rows stored before names were kept apart: the number is still the last bracket's.
    EXPECT_EQ(SmsOutbox::Numbers(QStringLiteral("王小明(父)(13812345678);李(13912345678);")),
              (QStringList{"13812345678", "13912345678"}));
}

// A station task queues without the logged-in user's right; a task whose
// messages could not be queued is not counted as run and is tried again.
TEST_F(SmsTest, StationTaskQueuesWithoutTheUsersRightAndRetriesAFailure)
{
    fakes.heldRights = {};
    InsertTask(QStringLiteral("morning1"), 101, QStringLiteral("08:00"), true);
    // A text longer than the outbox's column is refused by the server: the queueing fails.
    bool tooLong = true;
    const QByteArray longText(70000, 'x');
    bus.AddHandler(PM_SMS_RUN_TASK, [&tooLong, &longText](intptr_t, intptr_t) {
        const SMS_RECIPIENT to{"王", "13812345678"};
        const SMS_TEXT text{tooLong ? longText.constData() : "明天复诊", nullptr};
        BusSend<PM_SMS_QUEUE>(&CTestBus::BusSend, &to, &text);
    });
    CSmsSender sender(&CTestBus::BusSend, QString());
    now = QDateTime(QDate(2026, 3, 5), QTime(8, 0));
    sender.RunCycle();
    EXPECT_TRUE(OutboxRows().isEmpty());
    EXPECT_EQ(db.Value(QStringLiteral("select lasttime from sms_template where id='morning1'")), QString());

    tooLong = false;
    now = QDateTime(QDate(2026, 3, 5), QTime(8, 1));
    sender.RunCycle();
    // Queued; with no gateway set it shows why it has not left.
    EXPECT_EQ(OutboxRows(), QStringList{QStringLiteral("明天复诊|王(13812345678);|2026-03-05 08:01|Send|无法连接短信网关|")});
    EXPECT_EQ(db.Value(QStringLiteral("select lasttime from sms_template where id='morning1'")),
              QStringLiteral("2026-03-05 08:01"));

    // Outside a station task the right still decides.
    SetMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Ok; });
    const SMS_RECIPIENT to{"李", "13912345678"};
    const SMS_TEXT text{"x", nullptr};
    BusSend<PM_SMS_QUEUE>(&CTestBus::BusSend, &to, &text);
    SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(OutboxRows().size(), 1);
}
