// The settings module loaded as the host loads it, next to the real database
// module, on a database of its own per test.
#include "lockwaitender.h"
#include "systemtexts.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Only id is unique, so the table itself would accept two rows of one name. The defaults let the
// tests insert just the columns they need.
const char kParameterTable[] =
    "CREATE TABLE parameter (id char(32) NOT NULL default '', name char(40) NOT NULL default '', "
    "nameC varchar(100) NOT NULL default '', intValue int NOT NULL default 0, "
    "strValue char(60) NOT NULL default '', fValue double NOT NULL default 0, "
    "type int NOT NULL default 0, PRIMARY KEY (id))";

// Each test gets a fresh table with three rows. Loading the modules is left to Start, so a test
// can prepare the bus or the database first.
class SettingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name in lower case goes into the database name, so tests do not meet
        // in one database.
        const QString name = QStringLiteral("setting_") +
                             QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
        db = std::make_unique<CTestDatabase>(name);
        ASSERT_TRUE(db->IsReady()) << db->LastError().toStdString();
        ASSERT_TRUE(db->Exec(QString::fromUtf8(kParameterTable)));
        // Two type-1 rows the cache must hold, and one type-0 row that must stay invisible to
        // lookups.
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO parameter(id,name,strValue,type) VALUES"
                                            "('p1','IsChainMode','1',1),('p2','Greeting','hello',1),"
                                            "('patient','patient','',0)")));
        ASSERT_TRUE(db->UseForDatabaseModule());
    }

    // The database module is loaded ahead of the settings module, and host start runs once both
    // are there.
    void Start()
    {
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Setting"))) << bus.LastError().toStdString();
        bus.RunHostInit();
    }

    // The bus outlives the single test, so the modules have to leave it here; the next test then
    // begins with an unfilled cache. Members are destroyed after TearDown, so the database and the
    // capture still exist while the modules exit.
    void TearDown() override { EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString(); }

    QString Get(const char *name)
    {
        // A value no test stores: if the handler left the output alone, "preset" would come back
        // instead of the expected text.
        QString value = QStringLiteral("preset");
        bus.Send(PM_SETTING_GET, reinterpret_cast<intptr_t>(name), reinterpret_cast<intptr_t>(&value));
        return value;
    }

    void Set(const char *name, const char *value)
    {
        bus.Send(PM_SETTING_SET, reinterpret_cast<intptr_t>(name), reinterpret_cast<intptr_t>(value));
    }

    int RowsNamed(const char *name)
    {
        // BINARY compares letter case, so IsChainMode and ischainmode are counted apart.
        return db->Value(QStringLiteral("select count(*) from parameter where type=1 and name=BINARY '%1'")
                             .arg(QString::fromUtf8(name))).toInt();
    }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
};

TEST_F(SettingTest, ReadsAnswerFromTheCacheByExactName)
{
    Start();
    // This first read fills the cache. It has to come before the insert below, or the fill would
    // pick up Later as well.
    ASSERT_EQ(Get("IsChainMode"), QStringLiteral("1"));
    // Rows written by another workstation after the fill are seen at the next start only.
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO parameter(id,name,strValue,type) VALUES('p3','Later','x',1)")));

    // The empty answers have different causes: ischainmode differs in case, Unknown has no row,
    // patient is of type 0, and Later came after the fill.
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"IsChainMode", "1"}, {"Greeting", "hello"}, {"ischainmode", ""},
        {"Unknown", ""},      {"patient", ""},       {"Later", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Get(c.name), QString::fromUtf8(c.expected)) << c.name;
}

TEST_F(SettingTest, SavesGoThroughToTheDatabaseAndTheCache)
{
    Start();
    // The name is cached, so this updates row p1; the names below are not, so each of them inserts
    // a row.
    Set("IsChainMode", "0");
    Set("NewOne", "v1");
    Set("ischainmode", "other");   // letter case counts: a second parameter
    Set("Quote", "a'b\\c");

    EXPECT_EQ(Get("IsChainMode"), QStringLiteral("0"));
    EXPECT_EQ(Get("NewOne"), QStringLiteral("v1"));
    EXPECT_EQ(Get("ischainmode"), QStringLiteral("other"));
    EXPECT_EQ(db->Value("select strValue from parameter where id='p1'"), QStringLiteral("0"));
    EXPECT_EQ(RowsNamed("IsChainMode"), 1);
    EXPECT_EQ(RowsNamed("ischainmode"), 1);
    EXPECT_EQ(RowsNamed("NewOne"), 1);
    // The new row's id comes from PM_DB_NEW_ID: 32 lower-case hex digits, which exactly fill
    // char(32).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(db->Value("select id from parameter where name='NewOne'")).hasMatch());
    // What the cache answers is what the database holds.
    const QString stored = db->Value("select strValue from parameter where name='Quote'");
    // The value sent is a'b\c. The record turns the quote into a backquote and the backslash into
    // a slash, and the read-back after the save brings the same text into the cache.
    EXPECT_EQ(stored, QStringLiteral("a`b/c"));
    EXPECT_EQ(Get("Quote"), stored);
    EXPECT_TRUE(capture.Boxes().isEmpty());
}

TEST_F(SettingTest, HeadOfficeFollowsDBClassInAnyLetterCase)
{
    Start();
    // The order matters: the absent case must run first, because the next one creates DBClass and
    // the rest only change it.
    const struct {
        const char *dbClass;   // nullptr: no such parameter
        int32_t expected;
    } cases[] = {{nullptr, 0}, {"head", 1}, {"HEAD", 1}, {"branch", 0}, {"", 0}};
    for (const auto &c : cases) {
        if (c.dbClass)
            Set("DBClass", c.dbClass);
        // 7 is neither possible answer, so a handler that wrote nothing would fail the comparison.
        int32_t headOffice = 7;
        bus.Send(PM_SETTING_IS_HEAD_OFFICE, 0, reinterpret_cast<intptr_t>(&headOffice));
        EXPECT_EQ(headOffice, c.expected) << (c.dbClass ? c.dbClass : "(absent)");
    }
    bus.Send(PM_SETTING_IS_HEAD_OFFICE, 0, 0);   // no answer wanted: nothing happens
}

TEST_F(SettingTest, FailedSaveShowsSaveFailedAndKeepsTheOldValue)
{
    Start();
    // Fills the cache while the table is still there. A fill that failed would count as loaded and
    // leave the old value unknown.
    ASSERT_EQ(Get("IsChainMode"), QStringLiteral("1"));
    ASSERT_TRUE(db->Exec("RENAME TABLE parameter TO parameter_away"));

    // One changed and one new parameter, so both the update and the insert run into the missing
    // table, with one box each.
    Set("IsChainMode", "0");
    Set("Brand", "x");
    const QList<MessageBoxRequest> boxes = capture.Boxes();
    ASSERT_EQ(boxes.size(), 2);
    for (const MessageBoxRequest &box : boxes) {
        EXPECT_EQ(box.text, QStringLiteral("保存失败"));
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
    }
    // Answered from the cache, as the table is still renamed away.
    EXPECT_EQ(Get("IsChainMode"), QStringLiteral("1"));
    EXPECT_EQ(Get("Brand"), QString());

    // The failed new parameter was not kept: saving it again inserts one row.
    ASSERT_TRUE(db->Exec("RENAME TABLE parameter_away TO parameter"));
    // Brand is not in the cache, so this save takes the insert path again.
    Set("Brand", "y");
    EXPECT_EQ(Get("Brand"), QStringLiteral("y"));
    EXPECT_EQ(RowsNamed("Brand"), 1);
    EXPECT_EQ(capture.Boxes().size(), 2);
}

// Rows another client holds: a settings page's save waits off the interface
// thread with the saving notice, is told busy and leaves the stored and the
// cached value; the next try stores. A new parameter and a changed one alike.
TEST_F(SettingTest, HeldParameterIsToldBusyAndStoredOnTheNextTry)
{
    Start();
    // The cache must be filled before anything is locked, or the fill's own query would have to
    // wait for the table.
    ASSERT_EQ(Get("Greeting"), QStringLiteral("hello"));
    // A row lock on p2 stops an update of that row but not the insert of another one, so the new
    // parameter needs the whole table locked.
    const struct {
        const char *name;
        const char *hold;   // what the other client holds
        const char *before;
    } cases[] = {
        {"Greeting", "select id from parameter where id='p2' for update", "hello"},
        {"Fresh", "LOCK TABLES parameter WRITE", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        const bool tableLock = QByteArray(c.hold).startsWith("LOCK");
        // A "for update" lock lasts until its transaction ends; with autocommit and no transaction
        // it would be gone at once.
        if (!tableLock) {
            ASSERT_TRUE(db->Exec("START TRANSACTION"));
        }
        ASSERT_TRUE(db->Exec(QString::fromUtf8(c.hold)));
        bool noticeSeen = false;
        int ended = 0;
        {
            // The block limits the ender's life: both results are read while it exists, and it is
            // gone before the database object is used to release the lock.
            CLockWaitEnder ender(*db);
            Set(c.name, "changed");
            noticeSeen = ender.NoticeSeen();
            ended = ender.Ended();
        }
        ASSERT_TRUE(db->Exec(tableLock ? "UNLOCK TABLES" : "ROLLBACK"));
        EXPECT_GE(ended, 1);
        EXPECT_TRUE(noticeSeen);
        ASSERT_EQ(capture.Boxes().size(), 1);
        EXPECT_EQ(capture.Boxes()[0].text, QString::fromUtf8(SystemText::kDatabaseBusy));
        // Comes from the cache: "hello" for the changed parameter, empty for the new one, which
        // was not kept.
        EXPECT_EQ(Get(c.name), QString::fromUtf8(c.before));
        EXPECT_EQ(db->Value(QStringLiteral("select count(*) from parameter where name='%1' and strValue='changed'")
                                .arg(QString::fromUtf8(c.name))),
                  QStringLiteral("0"));

        // The lock is released, so this save goes through. The box count stays at the one from the
        // failed try, and the single row shows that the failed try left nothing behind.
        Set(c.name, "changed");
        EXPECT_EQ(capture.Boxes().size(), 1);
        EXPECT_EQ(Get(c.name), QStringLiteral("changed"));
        EXPECT_EQ(RowsNamed(c.name), 1);
        EXPECT_EQ(db->Value(QStringLiteral("select strValue from parameter where name='%1'").arg(QString::fromUtf8(c.name))),
                  QStringLiteral("changed"));
    }
}

// A value longer than the column is refused, never cut: the stored one stays.
TEST_F(SettingTest, ValueLongerThanItsColumnIsRefused)
{
    Start();
    // Exactly the limit of 60 characters, though 180 bytes in UTF-8 at 3 bytes each. A check that
    // counted bytes would refuse it.
    const QByteArray fits = QString(60, QChar(0x4E2D)).toUtf8();   // 60 Chinese characters
    const QByteArray tooLong = QByteArray(2000, 'x');
    Set("Long", fits.constData());
    EXPECT_TRUE(capture.Boxes().isEmpty());
    EXPECT_EQ(Get("Long"), QString::fromUtf8(fits));
    // Refused before the cache or the database is touched, so the 60 characters saved above must
    // still be in both.
    Set("Long", tooLong.constData());
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, QStringLiteral("保存失败"));
    EXPECT_EQ(Get("Long"), QString::fromUtf8(fits));
    EXPECT_EQ(db->Value("select strValue from parameter where name='Long'"), QString::fromUtf8(fits));
}

// Nothing reads a parameter before the threads start, so they also compete for the first fill.
// Being off the interface thread, each save writes on its own thread without the waiting notice.
TEST_F(SettingTest, ThreadsReadAndWriteTheCacheTogether)
{
    Start();
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<std::thread> threads;
    std::atomic<int> wrongReads{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads already run; the
        // rest is shared by reference and outlives them through the joins.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Names run from T0_0 to T3_24, with no name used twice, so each save is an
                // insert.
                const QByteArray name = QStringLiteral("T%1_%2").arg(t).arg(i).toUtf8();
                Set(name.constData(), name.constData());
                // Checks a row from the fill and the thread's own save just made.
                if (Get("Greeting") != QLatin1String("hello") || Get(name.constData()) != QLatin1String(name))
                    ++wrongReads;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrongReads.load(), 0);
    // 4 threads of 25 rounds make 100 rows. The total shows that no save was lost, and the
    // distinct count below that no name was written twice.
    EXPECT_EQ(db->Value("select count(*) from parameter where name like 'T%'").toInt(), kThreads * kRounds);
    EXPECT_EQ(db->Value("select count(distinct name) from parameter where name like 'T%'").toInt(), kThreads * kRounds);
}

// A host without user interface reads and writes the table directly, so it
// sees other workstations' changes at once.
TEST_F(SettingTest, HostWithoutUserInterfaceWorksOnTheTableDirectly)
{
    // Any answer of 0 or more selects direct access, so 0 tests the edge. Without an answer the
    // mode stays -1 and the cache is used.
    bus.AddHandler(PM_HOST_GET_SERVER_MODE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 0; });
    Start();
    EXPECT_EQ(Get("IsChainMode"), QStringLiteral("1"));
    // Changed behind the module's back: a cached answer would still be "1".
    ASSERT_TRUE(db->Exec("UPDATE parameter SET strValue='2' WHERE id='p1'"));
    EXPECT_EQ(Get("IsChainMode"), QStringLiteral("2"));

    Set("IsChainMode", "3");
    Set("Fresh", "it's");
    EXPECT_EQ(db->Value("select strValue from parameter where id='p1'"), QStringLiteral("3"));
    // Direct inserts use the name as id, hence the search by id='Fresh'. The quote is stored as
    // sent here, while a save through the record replaces it.
    EXPECT_EQ(db->Value("select strValue from parameter where id='Fresh' and type=1"), QStringLiteral("it's"));
    EXPECT_EQ(Get("Fresh"), QStringLiteral("it's"));
}

} // namespace
