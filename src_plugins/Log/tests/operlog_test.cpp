// The built log module with the built database module on the test bus,
// against a database of each test's own on the fixture server: the table's
// upgrade steps, the rows PM_LOG_WRITE writes, and a kept connection that
// the server has dropped.
#include "recordsetlease.h"
#include "serverwait.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"
#include "tablerecord.h"
#include "transactionguard.h"
#include "upgradekeys.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

const char kUserId[] = "9a8b7c6d5e4f30211203948576a0b1c2";
const char kUserName[] = "张医生";
const char kPatientId[] = "0123456789abcdef0123456789abcdef";
const QDateTime kServerNow(QDate(2024, 3, 5), QTime(14, 7, 9));
const QStringList kAllColumns = {"id", "date", "client", "oper", "obj", "obj_id", "note",
                                 "token", "SynChecked", "isDeleted", "domain"};
// The statement of the first step of old, as databases of old have it.
const char kOldCreate[] = "CREATE TABLE operlog (id int(11) NOT NULL auto_increment,date varchar(20) NOT NULL "
                          "default '',client varchar(20) NOT NULL default '',oper varchar(10) default NULL,obj "
                          "varchar(20) default NULL,obj_id varchar(40) default NULL,note text NOT NULL,PRIMARY KEY "
                          " (`id`))";

class OperlogTest : public ::testing::Test {
protected:
    OperlogTest()
        : db(QStringLiteral("q8_log_%1_%2")
                 .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .arg(getpid()))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
        ASSERT_TRUE(db.UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Log"))) << bus.LastError().toStdString();
        AddOtherModules();
        bus.RunHostInit();
    }

    void TearDown() override
    {
        // The prototypes' code leaves with the module.
        for (TABLE_DESC *desc : descriptors) {
            delete desc->record;
            delete desc;
        }
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    // The users module, the staff register, the host's clock and the table
    // registry, as far as the log asks them.
    void AddOtherModules()
    {
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = kUserId; });
        fakes.staffNames[QString::fromUtf8(kUserId)] = QString::fromUtf8(kUserName);
        fakes.Install(bus);
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) { *reinterpret_cast<QDateTime *>(a) = kServerNow; });
        bus.AddHandler(PM_TABLE_REGISTER,
                       [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
    }

    int Upgrade(const char *table, int version)
    {
        bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
        return version;
    }

    // False when the log cleared objId: it could not write the row.
    bool Write(LOG_RECORD record, const char *domain = nullptr)
    {
        const char *objId = record.objId;
        bus.Send(PM_LOG_WRITE, reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(domain));
        return record.objId == objId;
    }

    QStringList Columns()
    {
        QStringList names;
        for (const QStringList &row : db.Rows("SHOW COLUMNS FROM operlog"))
            names << row.first();
        return names;
    }

    // The sessions in this database other than the checking connection.
    QStringList ModuleSessions()
    {
        QStringList ids;
        const QString sql = QStringLiteral("SELECT id FROM information_schema.processlist "
                                           "WHERE db='%1' AND id<>CONNECTION_ID() ORDER BY id")
                                .arg(db.Name());
        for (const QStringList &row : db.Rows(sql))
            ids << row.first();
        return ids;
    }

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    std::vector<TABLE_DESC *> descriptors;
};

TEST_F(OperlogTest, UpgradeFromNothingEndsWithEveryColumn)
{
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_EQ(Upgrade("OPERLOG", 0), descriptors.front()->version + 1);
    EXPECT_EQ(Columns(), kAllColumns);
    EXPECT_EQ(db.Rows("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() "
                      "AND TABLE_NAME='operlog' AND INDEX_NAME='synChecked' ORDER BY SEQ_IN_INDEX"),
              (QList<QStringList>{{"SynChecked"}, {"id"}}));
    // Asked again after a complete run, or about another table: nothing changes.
    EXPECT_EQ(Upgrade("operlog", 10), 10);
    EXPECT_EQ(Upgrade("patient", 3), 3);
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>("operlog"), 0);
    EXPECT_EQ(Columns(), kAllColumns);
}

// The changes of one kind since a time (the booking windows' and the patient
// cache's polls, the lab orders' numbers) are read through a key.
TEST_F(OperlogTest, ChangesOfAKindSinceATimeAreKeyed)
{
    const UpgradeKey keys[] = {{"operlog", 8, "token_date", "token,date"},
                               {"operlog", 9, "log_day", "date"},
                               {"operlog", 9, "object_date", "obj_id,date"}};
    EXPECT_EQ(MissingKeys(db, keys, [&](const char *table, int version) { return Upgrade(table, version); }), QStringList());
}

TEST_F(OperlogTest, UpgradeKeepsOldRowsAndStopsAtAFailingStep)
{
    ASSERT_TRUE(db.Exec(kOldCreate));
    ASSERT_TRUE(db.Exec("INSERT INTO operlog(date,client,oper,obj,obj_id,note) "
                        "VALUES('2009-01-02 03:04:05','李','新增','患者',NULL,'旧')"));
    EXPECT_EQ(Upgrade("operlog", 1), 10);
    EXPECT_EQ(Columns(), kAllColumns);
    EXPECT_EQ(db.Rows("SELECT client,obj_id,note,token,SynChecked,isDeleted,domain FROM operlog"),
              (QList<QStringList>{{"李", "", "旧", "0", "0", "0", ""}}));

    // A stored version behind the table's real form: the step's ALTER fails
    // and the climb stops where it began.
    EXPECT_EQ(Upgrade("operlog", 4), 4);
}

TEST_F(OperlogTest, WriteStoresUserTimeObjectAndToken)
{
    ASSERT_EQ(Upgrade("operlog", 0), 10);
    EXPECT_TRUE(Write({"新增", "患者", kPatientId, "姓名：王五", NET_PATIENT_ADDED}));
    EXPECT_TRUE(Write({"删除", "数据管理器", nullptr, "delete from x", 0}, "b7"));
    const QList<QStringList> expected = {
        {"2024-03-05 14:07:09", kUserName, "新增", "患者", kPatientId, "姓名：王五", "20496", "", "0", "0"},
        {"2024-03-05 14:07:09", kUserName, "删除", "数据管理器", "", "delete from x", "0", "b7", "0", "0"},
    };
    EXPECT_EQ(db.Rows("SELECT date,client,oper,obj,obj_id,note,token,domain,SynChecked,isDeleted "
                      "FROM operlog ORDER BY id"),
              expected);
}

// A line written on a caller's connection goes with the caller's
// transaction: kept when it commits, gone when it rolls back.
TEST_F(OperlogTest, LineOnTheCallersConnectionFollowsItsTransaction)
{
    ASSERT_EQ(Upgrade("operlog", 0), 10);
    for (const bool commit : {false, true}) {
        CRecordsetLease lease(&CTestBus::BusSend);
        ASSERT_TRUE(lease);
        CTransactionGuard transaction(lease.Get());
        ASSERT_TRUE(transaction.IsOpen());
        LOG_RECORD record{"新增", "收费单", kPatientId, commit ? "kept" : "rolled back", NET_PATIENT_ADDED};
        record.connection = lease.Get();
        EXPECT_TRUE(Write(record));
        // Not seen by another connection before the commit.
        EXPECT_EQ(db.Rows("SELECT note FROM operlog"), QList<QStringList>());
        if (commit) {
            EXPECT_TRUE(transaction.Commit());
        }
    }
    EXPECT_EQ(db.Rows("SELECT note FROM operlog ORDER BY id"), (QList<QStringList>{{"kept"}}));
}

TEST_F(OperlogTest, LostConnectionIsRetriedOnAFreshOne)
{
    ASSERT_EQ(Upgrade("operlog", 0), 10);
    ASSERT_TRUE(Write({"新增", "患者", kPatientId, "first", NET_PATIENT_ADDED}));
    const QStringList kept = ModuleSessions();
    ASSERT_EQ(kept.size(), 1) << "the log should keep the one pooled connection";
    ASSERT_TRUE(db.Exec("KILL " + kept.first())) << db.LastError().toStdString();

    EXPECT_TRUE(Write({"修改", "患者", kPatientId, "second", NET_PATIENT_CHANGED}));
    EXPECT_EQ(db.Rows("SELECT note FROM operlog ORDER BY id"), (QList<QStringList>{{"first"}, {"second"}}));
    // The server reaps a killed session a moment after the kill.
    EXPECT_TRUE(AwaitServer([&] { return !ModuleSessions().contains(kept.first()); }));
}

TEST_F(OperlogTest, HostileTextsAreStoredAsText)
{
    ASSERT_EQ(Upgrade("operlog", 0), 10);
    // Apostrophes become back-quotes and backslashes slashes in stored texts.
    const struct {
        const char *text;
        const char *stored;
    } cases[] = {
        {"x'); DROP TABLE operlog; --", "x`); DROP TABLE operlog; --"},
        {"\\'; DELETE FROM operlog; #", "/`; DELETE FROM operlog; #"},
        {"C:\\temp\\a.txt", "C:/temp/a.txt"},
        {"\"q\" %_ \n\t\x1a end", "\"q\" %_ \n\t\x1a end"},
        {"名字' OR '1'='1", "名字` OR `1`=`1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(Write({"修改", "患者", kPatientId, c.text, 0}, c.text));
        const QString id = db.Value("SELECT MAX(id) FROM operlog");
        EXPECT_EQ(db.Rows("SELECT note,domain FROM operlog WHERE id=" + id),
                  (QList<QStringList>{{c.stored, c.stored}}));
    }
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM operlog"), QString::number(std::size(cases)));
}

} // namespace
