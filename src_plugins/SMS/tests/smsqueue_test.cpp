// The number check, queueing through the bus, the task store and the table upgrade.
#include "smsfixture.h"

#include "mobilenumber.h"
#include "smsoutbox.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "upgradekeys.h"

namespace {

// Drives the message module by bus messages and direct calls, and judges it largely by the rows
// left in notemsg and sms_template. Table-driven tests walk arrays of cases, and those that write
// to the outbox empty it before each one. Where a message box may appear, an answerer is installed
// for that call and removed afterwards, so no box waits for a user.
struct MobileCase {
    const char *typed;
    bool passes;
    const char *result;    // the number kept when it passes
    const char *message;   // the refusal shown when it fails
};

// The first number loses its blanks and "+86" and is cut from 14 digits to 11. Each refused number
// breaks one rule: the first has ten digits, the second has 11 but starts with 2, the third has 11
// characters starting with 1, so only its letter can fail it.
const MobileCase kMobileCases[] = {
    {"  +8613812345678999", true, "13812345678", nullptr},
    {"8613812345678", true, "13812345678", nullptr},
    {"1381234567", false, nullptr, "请输入11位手机号码！"},
    {"23812345678", false, nullptr, "手机号码必须1开头！"},
    {"1381234a678", false, nullptr, "手机号码格式不正确！"},
};

TEST(MobileNumberTest, CheckDropsPrefixAndTellsWhyNumbersFail)
{
    for (const MobileCase &c : kMobileCases) {
        QString shown;
        SetMessageBoxAnswerer([&shown](const MessageBoxRequest &request) {
            shown = request.text;
            return QMessageBox::Ok;
        });
        // Check edits the string in place, so the number kept is read from the same variable.
        // After a refusal its content is left unchecked.
        QString mobile = QString::fromUtf8(c.typed);
        EXPECT_EQ(MobileNumber::Check(mobile, true), c.passes) << c.typed;
        if (c.passes) {
            EXPECT_EQ(mobile, QString::fromUtf8(c.result)) << c.typed;
        }
        // A number that passes must show no box at all, hence the comparison with an empty string.
        EXPECT_EQ(shown, c.message ? QString::fromUtf8(c.message) : QString()) << c.typed;
        // The answerer refers to shown, which ends with this pass, so it is removed first.
        SetMessageBoxAnswerer(nullptr);
    }
}

} // namespace

TEST_F(SmsTest, FreshTablesReachTheirLastVersions)
{
    EXPECT_TRUE(db.TableExists(QStringLiteral("notemsg")));
    EXPECT_TRUE(db.TableExists(QStringLiteral("sms_template")));
    // SetUp has already brought both tables from 0 to 4; starting at 4 must change nothing, which
    // pins 4 as the last version.
    EXPECT_EQ(Upgrade("notemsg", 4), 4);
    EXPECT_EQ(Upgrade("sms_template", 4), 4);
}

// The sending station and the outbox's folders read by box and date.
TEST_F(SmsTest, OutboxIsKeyedByBoxAndDate)
{
    // SetUp has already made the table; dropping it lets the upgrade steps run again from within
    // MissingKeys.
    ASSERT_TRUE(db.Exec("DROP TABLE notemsg"));
    const UpgradeKey keys[] = {{"notemsg", 3, "box_date", "Box,Date"}};
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }), QStringList());
}

TEST_F(SmsTest, OlderAccountTemplatesAndTaskTimeAreTakenOver)
{
    // Dropped so that the upgrade from 0 builds the table anew, this time with the older tables
    // present.
    ASSERT_TRUE(db.Exec(QStringLiteral("drop table sms_template")));
    ASSERT_TRUE(db.Exec(QStringLiteral("create table noteset(ID char(32), UserName char(40), Psw char(40))")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into noteset values('1','clinic','pw')")));
    ASSERT_TRUE(db.Exec(QStringLiteral("create table term(id char(32), name char(60), class int)")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into term values('t1','复诊提醒',31),('t2','其他',30)")));
    ASSERT_EQ(Upgrade("sms_template", 0), 4);
    // The account becomes row "1" of type -1, with the user name in name and the password in text.
    // Of the terms only class 31 is taken over, as type 0 with its name used as the text too; t2
    // of class 30 stays out.
    EXPECT_EQ(db.Rows(QStringLiteral("select id,name,text,type from sms_template order by id")),
              (QList<QStringList>{{"1", "clinic", "pw", "-1"}, {"t1", "复诊提醒", "复诊提醒", "0"}}));
}

namespace {

struct QueueCase {
    const char *name;
    const char *mobile;    // null: no recipient record
    const char *text;
    const char *sendTime;
    bool right;
    const char *row;       // "Text|Number|Date|Box|Reason|sendTime", null: nothing queued
};

// The first case fills both tags from the settings rows and takes its own send time as Date. The
// second shows that an empty number is accepted and that a null send time falls back to the
// fixture's clock, 08:00. The other four each fail for one reason: a short number, an empty text,
// the missing right, no recipient.
const QueueCase kQueueCases[] = {
    {"王", "+8613812345678", "<Hospital>见，电话<Tel>", "2026-03-06 09:30", true,
     "牙科见，电话0571|王(13812345678);|2026-03-06 09:30|Send||"},
    {"李", "", "明天复诊", nullptr, true, "明天复诊|李();|2026-03-05 08:00|Send||"},
    {"赵", "1381234567", "x", nullptr, true, nullptr},
    {"钱", "13812345678", "", nullptr, true, nullptr},
    {"孙", "13812345678", "x", nullptr, false, nullptr},
    {"周", nullptr, "x", nullptr, true, nullptr},
};

} // namespace

TEST_F(SmsTest, QueueStoresOneRowOnlyForAValidRequest)
{
    // Row "2" supplies the hospital and row "3" the telephone for the tags in the first case.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into sms_template(id,text,type) values('2','牙科',-1),('3','0571',-1)")));
    for (const QueueCase &c : kQueueCases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from notemsg")));
        fakes.heldRights = c.right ? QSet<int>{680} : QSet<int>{};
        SetMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Ok; });
        const SMS_RECIPIENT to{c.name, c.mobile};
        const SMS_TEXT text{c.text, c.sendTime};
        // A null mobile sends a null recipient pointer, whereas the empty one of the second case
        // sends a recipient without a number.
        BusSend<PM_SMS_QUEUE>(&CTestBus::BusSend, c.mobile ? &to : nullptr, &text);
        SetMessageBoxAnswerer(nullptr);
        EXPECT_EQ(OutboxRows(), c.row ? QStringList{QString::fromUtf8(c.row)} : QStringList()) << c.name;
    }
}

TEST_F(SmsTest, SavedTaskIsStoredAnnouncedAndFoundByKind)
{
    // The module's list keeps this very object, as the lookup below returns the same pointer. It
    // is therefore made with new and not deleted here.
    auto *task = new SMS_TASK{QStringLiteral("task0001"), QStringLiteral("提醒"), QStringLiteral("<PatName>您好"),
                              QStringLiteral("1"), QStringLiteral("09:00"), QString(), 101, true};
    // 1 saves a new task and announces it as added; the later save with 0 updates the row and
    // announces a change.
    BusSend<PM_SMS_SAVE_TASK>(&CTestBus::BusSend, task, 1);
    EXPECT_EQ(db.Rows(QStringLiteral("select name,text,parameter,time,type,active from sms_template where id='task0001'")),
              (QList<QStringList>{{"提醒", "<PatName>您好", "1", "09:00", "101", "1"}}));
    ASSERT_FALSE(fakes.sent.isEmpty());
    EXPECT_EQ(fakes.sent.last().event, NET_SMS_TASK_ADDED);
    EXPECT_EQ(fakes.sent.last().data, QByteArray("task0001"));

    SMS_TASK *found = nullptr;
    BusSend<PM_SMS_FIND_TASK>(&CTestBus::BusSend, 101, &found);
    EXPECT_EQ(found, task);

    // Switched off and saved again: no active task of the kind remains.
    task->active = false;
    BusSend<PM_SMS_SAVE_TASK>(&CTestBus::BusSend, task, 0);
    EXPECT_EQ(db.Value(QStringLiteral("select active from sms_template where id='task0001'")), QStringLiteral("0"));
    EXPECT_EQ(fakes.sent.last().event, NET_SMS_TASK_CHANGED);
    // Cleared so that the pointer from the earlier lookup cannot pass for this one's answer.
    found = nullptr;
    BusSend<PM_SMS_FIND_TASK>(&CTestBus::BusSend, 101, &found);
    EXPECT_EQ(found, nullptr);
}

TEST_F(SmsTest, TaskAnnouncedByAnotherStationJoinsTheList)
{
    // A list already read is not read again by itself.
    InsertTask(QStringLiteral("local001"), 201, QStringLiteral("09:00"), true);
    SMS_TASK *found = nullptr;
    // This lookup makes the module read its list while only local001 exists, so a task of kind 200
    // can join later only through the announcement.
    BusSend<PM_SMS_FIND_TASK>(&CTestBus::BusSend, 201, &found);
    ASSERT_NE(found, nullptr);
    found = nullptr;
    BusSend<PM_SMS_FIND_TASK>(&CTestBus::BusSend, 200, &found);
    ASSERT_EQ(found, nullptr);
    InsertTask(QStringLiteral("remote01"), 200, QStringLiteral("10:00"), true);
    const QByteArray id("remote01");
    // The message carries just the id and its length, 8 bytes. The time 10:00 checked below stands
    // only in the database row, so the module has to read that row on receipt.
    const NET_RECORD record{NET_SMS_TASK_ADDED, id.constData(), uint32_t(id.size())};
    BusSend<PM_NET_RECEIVED>(&CTestBus::BusSend, &record, 0);
    BusSend<PM_SMS_FIND_TASK>(&CTestBus::BusSend, 200, &found);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, QStringLiteral("remote01"));
    EXPECT_EQ(found->time, QStringLiteral("10:00"));
}

TEST_F(SmsTest, ComposedTextWithATagGivesEachRecipientARow)
{
    const QList<SmsRecipientRow> recipients = {
        {QStringLiteral("王"), QStringLiteral("13812345678"), QStringLiteral("先生"), QStringLiteral("2026-03-06 09:30"),
         QStringLiteral("李医生")},
        {QStringLiteral("欧"), QStringLiteral("13912345678"), QStringLiteral("女士"), QString(), QString()},
    };
    // With a tag each recipient gets a row, and a tag without a value, such as the second
    // recipient's time and doctor, leaves nothing behind. Without one, a single row holds both
    // numbers. Expected rows follow the sorting of OutboxRows by Number, not the order of the
    // recipients.
    const struct {
        const char *text;
        QStringList rows;
    } cases[] = {
        {"<PatName><Call>，<DateTime>请到<Hospital>找<DoctorName>",
         {"欧女士，请到牙科找|欧(13912345678);|2026-03-05 08:00|Send||",
          "王先生，2026-03-06 09:30请到牙科找李医生|王(13812345678);|2026-03-05 08:00|Send||"}},
        {"明天停诊", {"明天停诊|王(13812345678);欧(13912345678);|2026-03-05 08:00|Send||"}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from notemsg")));
        CRecordsetLease rs(&CTestBus::BusSend);
        ASSERT_TRUE(rs);
        EXPECT_TRUE(SmsOutbox::WriteComposed(&CTestBus::BusSend, rs.Get(), recipients, QString::fromUtf8(c.text),
                                             QStringLiteral("牙科"), QStringLiteral("0571"), QStringLiteral("2026-03-05 08:00")));
        EXPECT_EQ(OutboxRows(), c.rows) << c.text;
    }
}

// A hand-over stopped part-way (a failed row or a cancel) leaves no row, so
// sending again queues nobody twice.
TEST_F(SmsTest, ComposedRowsAreStoredAllOrNone)
{
    QList<SmsRecipientRow> recipients;
    // Names p0 to p4 with numbers ending in 0 to 4; the name tag in the text makes them five
    // separate rows.
    for (int i = 0; i < 5; ++i)
        recipients.append({QStringLiteral("p%1").arg(i), QStringLiteral("1381234567%1").arg(i), QString(), QString(), QString()});
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs);
    // Returns true while fewer than three are done and false from the third on, which asks
    // WriteComposed to stop.
    const auto stopAtThird = [](qsizetype done, qsizetype total) {
        EXPECT_EQ(total, 5);
        return done < 3;
    };
    EXPECT_FALSE(SmsOutbox::WriteComposed(&CTestBus::BusSend, rs.Get(), recipients, QStringLiteral("<PatName>您好"),
                                          QString(), QString(), QStringLiteral("2026-03-05 08:00"), stopAtThird));
    EXPECT_TRUE(OutboxRows().isEmpty());
    // The same recordset is used again, so the stopped call must also leave it fit for another
    // write. Exactly five rows show that nothing of the first attempt remained.
    EXPECT_TRUE(SmsOutbox::WriteComposed(&CTestBus::BusSend, rs.Get(), recipients, QStringLiteral("<PatName>您好"),
                                         QString(), QString(), QStringLiteral("2026-03-05 08:00")));
    EXPECT_EQ(OutboxRows().size(), 5);
}
