// The table registry loaded as the host loads it, next to the real database
// module, on a database of its own per test. The test itself plays a module
// that owns tables and runs their upgrade steps when asked.
#include "recordsetlease.h"
#include "tablerecord.h"
#include "tableregistry.h"
#include "forwardingrecordset.h"
#include "testbus.h"
#include "testcapture.h"
#include "serverwait.h"
#include "testdatabase.h"
#include "upgradeprogress.h"
#include "upgradesteps.h"
#include "upgradeturn.h"
#include "varricktexts.h"
#include "varrickmodule.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts destroyed CTestTableRecord objects across the whole test binary. A test that checks it
// must set it to 0 just before the step it measures, since earlier tests and runs have already
// raised it.
int prototypesDeleted = 0;

// A prototype with a table name and one key field, enough for a registry that looks tables up by
// name and deletes the prototypes it was given. Its destructor counts, so a test can tell a
// prototype deleted once from one leaked or deleted twice.
class CTestTableRecord : public CTableRecord {
public:
    explicit CTestTableRecord(const QString &table) : m_table(table) {}
    ~CTestTableRecord() override { ++prototypesDeleted; }
    QString GetTableName() override { return m_table; }
    // The list is returned by reference, so it has to outlive the call. Being static, it is one
    // list shared by the prototypes of all test tables.
    TABLE_FIELD_LIST &GetFieldList() override
    {
        static TABLE_FIELD_LIST fields{{QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY}};
        return fields;
    }
    // The constructor takes the table name alone, so the recordset is handed on by hand. Without
    // that line a new record would not work on its prototype's connection.
    CTableRecord *CreateNew() override
    {
        auto *record = new CTestTableRecord(m_table);
        record->m_pRecordset = m_pRecordset;
        return record;
    }

private:
    QString m_table;
};

// A table of the test's module: its steps by the version they start from
// (nullptr: a step with nothing to do).
struct TestTable {
    // Compared without regard to case when an upgrade is asked for, and also the name under which
    // the version row is stored.
    const char *name;
    const char *caption;
    // Entry i takes the table from version i to i+1, so the order is part of the meaning. A
    // nullptr entry still counts as a version: {create, alter, nullptr} ends at version 3 with two
    // statements run.
    std::vector<const char *> steps;
    bool answers = true;   // false: no module serves this table's upgrade
    // When this is set, steps is ignored: both the registered version and the upgrade itself come
    // from here.
    const CUpgradeSteps *stepTable = nullptr;   // set: the steps as a module states them
    // Replaced at each registration. It is kept so that AddStep can change the description the
    // registry already holds.
    TABLE_DESC *desc = nullptr;

    // The version a module registers is the one its last step starts from, not the one it ends at.
    // Three steps give 2, and a table that is up to date is then stored as 3. Without steps the
    // result is -1 and the upgrade loop runs nothing.
    int LastStep() const
    {
        return stepTable ? stepTable->RegisteredVersion(name) : static_cast<int>(steps.size()) - 1;
    }
    // Plays a newer release of the module. If the table is registered already, its description
    // gets the new version too, so a running registry sees the table as due without a new
    // registration.
    void AddStep(const char *sql)
    {
        steps.push_back(sql);
        if (desc)
            desc->version = LastStep();
    }
};

// Stands in for a module that owns tables. On PM_HOST_INIT it registers them, on PM_TABLE_UPGRADE
// it runs their steps, and it notes what it was asked so that tests can check which tables were
// due. The handlers capture this object, so it must outlive their use by the bus.
class TestTableOwner {
public:
    // Filled before PM_HOST_INIT is sent. The order here is the order of registration, which the
    // upgrade lines follow in the tests.
    std::vector<TestTable> tables;
    QStringList asked;    // "table from version"
    // Not cleared between runs, unlike asked, so a check after a second run would see the
    // announcements of both.
    QStringList rights;   // announced with PM_RIGHT_REGISTER

    // Has to come before RunHostInit, because the tables are registered from the PM_HOST_INIT
    // handler.
    void Bind(CTestBus &bus)
    {
        bus.AddHandler(PM_HOST_INIT, [this](intptr_t, intptr_t) { RegisterTables(); });
        // The second parameter goes both ways: it brings the stored version and takes back the
        // version reached.
        bus.AddHandler(PM_TABLE_UPGRADE, [this](intptr_t a, intptr_t b) {
            Upgrade(reinterpret_cast<const char *>(a), reinterpret_cast<int32_t *>(b));
        });
        bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
            const auto *item = reinterpret_cast<const RIGHT_ITEM *>(a);
            rights << QStringLiteral("%1 %2 %3 %4").arg(item->id).arg(QString::fromUtf8(item->name))
                          .arg(item->group).arg(QString::fromUtf8(item->groupName));
        });
    }

private:
    // The descriptions and prototypes are allocated here and not freed here; the pointer goes to
    // the registry with PM_TABLE_REGISTER. detailRecord is not set, as these tables have no detail
    // table.
    void RegisterTables()
    {
        for (TestTable &table : tables) {
            table.desc = new TABLE_DESC;
            table.desc->record = new CTestTableRecord(QString::fromUtf8(table.name));
            table.desc->caption = table.caption;
            table.desc->version = table.LastStep();
            CTestBus::BusSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(table.desc), 0);
        }
    }

    // Runs the steps from *version on and writes back how far it came. If no table matches, or
    // none answers, *version keeps its value, which the registry reports as an upgrade from 0 to 0
    // for a new table.
    void Upgrade(const char *name, int32_t *version)
    {
        for (const TestTable &table : tables) {
            if (!table.answers || qstricmp(table.name, name) != 0)
                continue;
            // Noted before the connection is requested, so the question is on record even when no
            // recordset can be had.
            asked << QStringLiteral("%1 from %2").arg(QString::fromUtf8(table.name)).arg(*version);
            IDbRecordset *recordset = nullptr;
            CTestBus::BusSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
            // No connection: *version is left as it came, so no step counts as done.
            if (!recordset)
                return;
            if (table.stepTable) {
                *version = table.stepTable->Upgrade(recordset, table.name, *version);
                // The recordset was obtained for this table, so it is given back on this path as
                // well as on the one below.
                recordset->Release();
                continue;
            }
            // After the loop, step is the version reached. With alpha's three steps, starting from
            // 0, it ends at 3; when the statement at index 1 fails, the break leaves it at 1, the
            // last good version, and the steps after it do not run.
            int step = *version;
            for (; step <= table.LastStep(); ++step) {
                // The index stays in range because LastStep() is steps.size() - 1 when stepTable
                // is not set. A nullptr entry runs no SQL and lets the loop go on to the next
                // version.
                const char *sql = table.steps[static_cast<size_t>(step)];
                if (sql && !recordset->Execute(sql))
                    break;
            }
            *version = step;
            // Reached after a failed step too, since the break leaves just the inner loop.
            recordset->Release();
        }
    }
};

const char kCreateAlpha[] = "CREATE TABLE alpha (id char(32) NOT NULL default '')";
const char kCreateBeta[] = "CREATE TABLE beta (id char(32) NOT NULL default '')";

// Gives a test the bus, the captured output, a table owner and a database. Most of the tests
// prepare rows as an earlier run would have left them, call RunProgram and then read the parameter
// table, where versions are kept as rows of type 0 and marks of a running step as rows of type 2.
class VarrickTest : public testing::Test {
protected:
    // Also covers a test that an ASSERT ended early with modules still loaded. It runs before the
    // fixture's members are destroyed, so owner and capture still exist while the modules shut
    // down.
    void TearDown() override { EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString(); }

    // Replaces the current database, so a test can call it once per case with a new name. The
    // settings for the database module are made here, which is why it must come before the module
    // is used.
    testing::AssertionResult OpenDatabase(const QString &name)
    {
        db = std::make_unique<CTestDatabase>(name);
        if (!db->IsReady() || !db->UseForDatabaseModule())
            return testing::AssertionFailure() << db->LastError().toStdString();
        return testing::AssertionSuccess();
    }

    // Names the database after the running test, in lower case, so tests do not share tables. The
    // prefix takes 8 of the 64 characters MySQL allows for a database name.
    testing::AssertionResult OpenOwnDatabase()
    {
        return OpenDatabase(QStringLiteral("varrick_") +
                            QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
    }

    // One run of the program: load, start, end; login boxes are in capture.
    void RunProgram(bool login = false)
    {
        // Together with the next line this makes the later checks see this run alone. A fatal
        // ASSERT below leaves just this function, not the test that called it.
        capture.Clear();
        owner.asked.clear();
        // The database module is loaded first, then the registry that works through it.
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Varrick"))) << bus.LastError().toStdString();
        // Bound anew for each run, after the modules are loaded and before PM_HOST_INIT, on which
        // the tables are registered.
        owner.Bind(bus);
        bus.RunHostInit();
        EXPECT_EQ(bus.Start(), 1);
        // The login comes after the start, when the outcome of the upgrade is known, and before
        // the exit, while the registry can still show its box.
        if (login)
            bus.Send(PM_USER_LOGIN);
        // Ends the run completely, so a second RunProgram knows about the first one just what the
        // database holds.
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    // Picks the trace lines that report the result of a table's upgrade, in the order they were
    // written. A run that upgraded nothing gives an empty list.
    QStringList UpgradeLines() const
    {
        return capture.Lines().filter(QStringLiteral("表的升级操作结果"));
    }

    // Joins the columns of a row with one space, so an empty last column shows as a trailing
    // space: id r1, a 7 and an empty c read as "r1 7 ".
    QStringList Rows(const char *sql) const
    {
        QStringList rows;
        for (const QStringList &row : db->Rows(QString::fromUtf8(sql)))
            rows << row.join(QLatin1Char(' '));
        return rows;
    }

    // One text per version row, such as "alpha alpha 3": the id and the name are both the table's
    // name. The order is by name, not by registration.
    QStringList VersionRows() const { return Rows("select id,name,intValue from parameter where type=0 order by name"); }

    // Looks in the current database alone, since the same table name can exist in the databases of
    // other tests.
    bool HasColumn(const char *table, const char *column) const
    {
        return db->Value(QStringLiteral("select count(*) from information_schema.columns where table_schema=database() "
                                        "and table_name='%1' and column_name='%2'")
                             .arg(QString::fromUtf8(table), QString::fromUtf8(column))) == QLatin1String("1");
    }

    // One bus for the whole process, so what a test loads or binds has to be ended with Exit
    // before the next test.
    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    TestTableOwner owner;
    // Empty until OpenDatabase is called; the lookup test never opens one.
    std::unique_ptr<CTestDatabase> db;
};

// Follows one database through three starts: a first one that creates everything, a second with
// nothing due, and a third after alpha gained a step.
TEST_F(VarrickTest, EmptyDatabaseGetsEveryTableAtItsVersionAndKeepsIt)
{
    ASSERT_TRUE(OpenOwnDatabase());
    // Shows that the run itself creates the table that holds the versions.
    ASSERT_FALSE(db->TableExists(QStringLiteral("parameter")));
    owner.tables = {{"alpha", "阿尔法", {kCreateAlpha, "ALTER TABLE alpha ADD b int NOT NULL default 0", nullptr}},
                    {"beta", "贝塔", {kCreateBeta}}};
    RunProgram();
    EXPECT_TRUE(db->TableExists(QStringLiteral("alpha")));
    EXPECT_TRUE(HasColumn("alpha", "b"));
    EXPECT_TRUE(db->TableExists(QStringLiteral("beta")));
    // alpha has three steps and beta one. alpha's last step is nullptr, yet it raises the version
    // from 2 to 3.
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 3", "beta beta 1"}));
    EXPECT_EQ(UpgradeLines(), QStringList({"_DB_: 阿尔法(alpha)表的升级操作结果:从0到3",
                                           "_DB_: 贝塔(beta)表的升级操作结果:从0到1"}));
    // Checked after the first run, as rights goes on growing with later runs.
    EXPECT_EQ(owner.rights, QStringList({"695 数据管理器 6 管理功能"}));

    RunProgram();   // a second start has nothing to do
    // alpha is stored at 3 and registered with 2, so it is past its last step and its module is
    // not even asked. The same holds for beta with 1 and 0.
    EXPECT_TRUE(owner.asked.isEmpty());
    EXPECT_TRUE(UpgradeLines().isEmpty());
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 3", "beta beta 1"}));

    owner.tables[0].AddStep("ALTER TABLE alpha ADD c int NOT NULL default 0");   // a newer release
    RunProgram();
    // Now alpha is registered with 3 and stored at 3, so the step that starts from 3 is due. The
    // table is asked for from its stored version, and beta is left alone.
    EXPECT_EQ(owner.asked, QStringList({"alpha from 3"}));
    EXPECT_TRUE(HasColumn("alpha", "c"));
    EXPECT_EQ(UpgradeLines(), QStringList({"_DB_: 阿尔法(alpha)表的升级操作结果:从3到4"}));
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 4", "beta beta 1"}));
}

// gamma fails in its second step because the ALTER statement is incomplete; delta has an owner
// that does not answer. One checks where a failure stops, the other that silence is not taken for
// success.
TEST_F(VarrickTest, FailedStepStopsItsTableAtTheLastGoodVersion)
{
    ASSERT_TRUE(OpenOwnDatabase());
    owner.tables = {{"gamma", "伽马", {"CREATE TABLE gamma (id char(32))", "ALTER TABLE gamma ADD", "ALTER TABLE gamma ADD c int"}},
                    {"delta", "德尔塔", {"CREATE TABLE delta (id int)"}, false}};
    RunProgram();
    EXPECT_EQ(UpgradeLines(), QStringList({"_DB_: 伽马(gamma)表的升级操作结果:从0到1",
                                           "_DB_: 德尔塔(delta)表的升级操作结果:从0到0"}));
    // delta reached no version, so it gets no row, while gamma keeps the version its first step
    // earned.
    EXPECT_EQ(VersionRows(), QStringList({"gamma gamma 1"}));
    // The third step would have worked on its own. It must not run, or the stored version would no
    // longer tell which steps were done.
    EXPECT_FALSE(HasColumn("gamma", "c"));

    owner.tables[0].steps[1] = "ALTER TABLE gamma ADD b int";   // the step mended
    RunProgram();
    EXPECT_EQ(owner.asked, QStringList({"gamma from 1"}));
    // Looks for gamma's line among others: delta still has no answer and is due in this run too.
    EXPECT_TRUE(UpgradeLines().contains("_DB_: 伽马(gamma)表的升级操作结果:从1到3"));
    EXPECT_EQ(VersionRows(), QStringList({"gamma gamma 3"}));
}

// The version stored while the last step of epsilon runs: what a kill at
// that moment would leave behind.
QString storedDuringLastStep;

// At(n) is the step that starts from version n, so a full run ends at 4. A step can hold several
// statements, numbered from 0 in the marks: 3:1 is the CREATE INDEX. The two epsilon tests below
// repeat these statements by hand to build a half-done state, so a change here has to be made
// there too.
const CUpgradeSteps kEpsilonSteps({
    {"epsilon", 3, {
        UpgradeStep::Create(1, 1, {"CREATE TABLE epsilon (id char(32) NOT NULL default '')"}),
        UpgradeStep::At(1, {"ALTER TABLE epsilon ADD a int NOT NULL default 0", "UPDATE epsilon SET a=7"}),
        UpgradeStep::At(2, {"ALTER TABLE epsilon ADD KEY a_key (a), ADD b char(8) NOT NULL default ''"}),
        UpgradeStep::At(3, {"ALTER TABLE epsilon CHANGE b c char(8) NOT NULL default ''",
                            "CREATE INDEX c_key ON epsilon (c)"},
                        [](IDbRecordset *recordset) {
                            storedDuringLastStep = Recordset::Query(recordset, QStringLiteral(
                                "select intValue from parameter where name='epsilon'")) > 0
                                ? Recordset::Field(recordset, "intValue") : QStringLiteral("none");
                            return true;
                        }),
    }},
});

// The versions table in its present form, for tests that set a stored version before the first
// run. type defaults to 0, so an INSERT that leaves it out makes a version row.
const char kCreateVersions[] = "CREATE TABLE parameter (id char(32) NOT NULL default '', name char(40) NOT NULL default '', "
                               "nameC varchar(100) default '', intValue int default 0, strValue char(60) default '', "
                               "fValue double default 0, type int NOT NULL default 0)";

// A run killed inside a step that left no mark of the statement it was in (a
// release before the marks): the versions of the finished steps are stored,
// and the next start stops at the broken step, whose statements already ran,
// leaving the table at that version (told at every login).
TEST_F(VarrickTest, InterruptedUpgradeGoesOnFromTheStepItStoppedIn)
{
    // What had run on the server when the kill came, one group more for each later step. The
    // UPDATE belongs to step 1 but stands in the second group: a kill in step 1 came before it, a
    // kill in step 2 after it.
    const std::vector<const char *> steps[] = {
        {"ALTER TABLE epsilon ADD a int NOT NULL default 0"},
        {"UPDATE epsilon SET a=7", "ALTER TABLE epsilon ADD KEY a_key (a), ADD b char(8) NOT NULL default ''"},
        {"ALTER TABLE epsilon CHANGE b c char(8) NOT NULL default ''"},
    };
    const struct {
        int killedIn;
        const char *version;
    } cases[] = {{1, "epsilon epsilon 1"}, {2, "epsilon epsilon 2"}, {3, "epsilon epsilon 3"}};
    for (const auto &c : cases) {
        // A database of its own for each case, because the cases leave epsilon in different forms.
        ASSERT_TRUE(OpenDatabase(QStringLiteral("varrick_killed_%1").arg(c.killedIn)));
        ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateVersions)));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO parameter(id,name,intValue) VALUES ('epsilon','epsilon',%1)")
                                 .arg(c.killedIn)));
        ASSERT_TRUE(db->Exec("CREATE TABLE epsilon (id char(32) NOT NULL default '')"));
        ASSERT_TRUE(db->Exec("INSERT INTO epsilon (id) VALUES ('r1')"));
        // Replays the groups up to and including the step that was cut off. For killedIn 2 these
        // are the groups 0 and 1, so the key a_key and the column b exist although the stored
        // version is still 2.
        for (int done = 0; done < c.killedIn; ++done) {
            for (const char *sql : steps[done])
                ASSERT_TRUE(db->Exec(QString::fromUtf8(sql))) << sql;
        }
        storedDuringLastStep.clear();
        owner.tables = {{"epsilon", "艾普西隆", {}, true, &kEpsilonSteps}};
        RunProgram();
        // The broken step runs again from its first statement and fails, since its column or key
        // is already there or, in step 3, the column b is already renamed. With no mark, that
        // error is not taken as done and the version stays.
        EXPECT_EQ(VersionRows(), QStringList({QString::fromUtf8(c.version)})) << c.killedIn;
        // The row is still there, so the table was neither dropped nor created anew.
        EXPECT_EQ(Rows("select id from epsilon"), QStringList({"r1"})) << c.killedIn;
    }
}

// A step that cannot run keeps its table below the version the module
// registered: every login says so until a run gets it through.
TEST_F(VarrickTest, TableLeftBelowItsVersionIsToldAtLogin)
{
    // Static, because owner.tables keeps its address after the test's body has ended.
    static const CUpgradeSteps zeta({
        {"zeta", 2, {
            UpgradeStep::Create(1, 1, {"CREATE TABLE zeta (v int NOT NULL default 0)"}),
            UpgradeStep::At(1, {"ALTER TABLE zeta ADD w int NOT NULL default 0"}),
            UpgradeStep::At(2, {"ALTER TABLE zeta ADD UNIQUE KEY v_once (v)"}),
        }},
    });
    ASSERT_TRUE(OpenOwnDatabase());
    ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateVersions)));
    ASSERT_TRUE(db->Exec("INSERT INTO parameter(id,name,intValue) VALUES ('zeta','zeta',1)"));
    ASSERT_TRUE(db->Exec("CREATE TABLE zeta (v int NOT NULL default 0)"));
    // Two equal values make the UNIQUE KEY of step 2 fail, while step 1 still succeeds, so zeta
    // moves from 1 to 2 and stops there.
    ASSERT_TRUE(db->Exec("INSERT INTO zeta (v) VALUES (1),(1)"));
    owner.tables = {{"zeta", "泽塔", {}, true, &zeta}, {"alpha", "阿尔法", {kCreateAlpha}}};
    RunProgram(true);
    // alpha is registered after zeta and still gets its version: one table's failure does not end
    // the run.
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 1", "zeta zeta 2"}));
    EXPECT_TRUE(Rows("select id from parameter where type=2").isEmpty());   // failed, not killed
    // The version the box demands is the registered one plus 1: zeta is registered with 2, so 3 is
    // expected and 2 was reached.
    EXPECT_EQ(capture.TakeBoxTexts(),
              QStringList({"以下数据表没有升级到当前版本，用到它们的功能可能出错。请在“数据管理器 → 数据升级”中再试一次，"
                           "或联系技术支持：\n泽塔(zeta)：版本2，应为3"}));

    // Removes one of the two equal rows, whichever it is, so that the unique key can be built in
    // the next run.
    ASSERT_TRUE(db->Exec("DELETE FROM zeta LIMIT 1"));
    RunProgram(true);
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 1", "zeta zeta 3"}));
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
}

// A server that keeps a binary log refuses an account without SUPER the
// triggers a step makes (error 1419): a retry cannot help, so the login's
// box names the server setting that does.
TEST_F(VarrickTest, TriggersRefusedForTheBinaryLogAreToldWithTheirCure)
{
    // SIGNAL raises the error number 1419 directly, so the test needs neither a server with a
    // binary log nor an account without SUPER.
    static const CUpgradeSteps eta({
        {"eta", 1, {
            UpgradeStep::Create(1, 1, {"CREATE TABLE eta (v int NOT NULL default 0)"}),
            UpgradeStep::At(1, {}, [](IDbRecordset *recordset) {
                return recordset->Execute("SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO=1419, MESSAGE_TEXT='You do not "
                                          "have the SUPER privilege and binary logging is enabled'");
            }),
        }},
    });
    ASSERT_TRUE(OpenOwnDatabase());
    owner.tables = {{"eta", "伊塔", {}, true, &eta}};
    RunProgram(true);
    // The create step brought eta to 1 and the step that starts from 1 failed, so the row stays at
    // 1.
    EXPECT_EQ(VersionRows(), QStringList({"eta eta 1"}));
    // The line about the server setting follows the usual text and the list of tables. In the zeta
    // test above, where the cause is another one, the box ends with the list.
    EXPECT_EQ(capture.TakeBoxTexts(),
              QStringList({QString::fromUtf8(VarrickText::kTablesBehind) + QStringLiteral("\n伊塔(eta)：版本1，应为2\n")
                           + QString::fromUtf8(VarrickText::kTriggersNeedBinaryLogSetting)}));
}

// A run killed inside a step left the row that marks the statement it was in:
// the next start runs that step on from there, taking the statement's "already
// there" error as done, and the table reaches its version.
TEST_F(VarrickTest, KilledStepResumesAtTheStatementItWasIn)
{
    // A mark is the step's version and the number of the statement, from 0. In 1:0 and 3:1 the
    // marked statement had already run, so repeating it gives the error that counts as done. In
    // 1:1 and 3:0 it had not, so it runs now for the first time.
    const struct {
        int version;
        const char *mark;
        std::vector<const char *> ranBeforeKill;
    } cases[] = {
        {1, "1:0", {"ALTER TABLE epsilon ADD a int NOT NULL default 0"}},
        {1, "1:1", {"ALTER TABLE epsilon ADD a int NOT NULL default 0"}},
        {3, "3:0", {"ALTER TABLE epsilon ADD a int NOT NULL default 0", "UPDATE epsilon SET a=7",
                    "ALTER TABLE epsilon ADD KEY a_key (a), ADD b char(8) NOT NULL default ''"}},
        {3, "3:1", {"ALTER TABLE epsilon ADD a int NOT NULL default 0", "UPDATE epsilon SET a=7",
                    "ALTER TABLE epsilon ADD KEY a_key (a), ADD b char(8) NOT NULL default ''",
                    "ALTER TABLE epsilon CHANGE b c char(8) NOT NULL default ''", "CREATE INDEX c_key ON epsilon (c)"}},
    };
    int run = 0;
    for (const auto &c : cases) {
        ASSERT_TRUE(OpenDatabase(QStringLiteral("varrick_resumed_%1").arg(++run)));
        ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateVersions)));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO parameter(id,name,intValue) VALUES ('epsilon','epsilon',%1)")
                                 .arg(c.version)));
        // The form of a mark: type 2, the table's name with a leading ~ as id and name, and the
        // position in strValue. Being of type 2, it does not show among the version rows.
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO parameter(id,name,strValue,type) VALUES ('~epsilon','~epsilon','%1',2)")
                                 .arg(QString::fromUtf8(c.mark))));
        ASSERT_TRUE(db->Exec("CREATE TABLE epsilon (id char(32) NOT NULL default '')"));
        ASSERT_TRUE(db->Exec("INSERT INTO epsilon (id) VALUES ('r1')"));
        for (const char *sql : c.ranBeforeKill)
            ASSERT_TRUE(db->Exec(QString::fromUtf8(sql))) << sql;
        owner.tables = {{"epsilon", "艾普西隆", {}, true, &kEpsilonSteps}};
        RunProgram();
        EXPECT_EQ(VersionRows(), QStringList({"epsilon epsilon 4"})) << c.mark;
        // a is 7 in all cases, so the UPDATE was not skipped, even in the case 1:1 where it was
        // the marked statement. The trailing space is the empty column c.
        EXPECT_EQ(Rows("select id,a,c from epsilon"), QStringList({"r1 7 "})) << c.mark;
        // Each index covers one column and so gives one row here; an index built twice under
        // another name would show as a third.
        EXPECT_EQ(Rows("select index_name from information_schema.statistics where table_schema=database() "
                       "and table_name='epsilon' order by index_name"),
                  QStringList({"a_key", "c_key"})) << c.mark;
        // The mark has to go once the step is through, or the next start would take the table for
        // one that was cut off.
        EXPECT_TRUE(Rows("select id from parameter where type=2").isEmpty()) << c.mark;
    }
}

// Starts from a parameter table without the type column and with shorter text columns, as the
// program finds it in an old database, and checks the new columns and the two rows the migration
// adds.
TEST_F(VarrickTest, OldParameterTableIsMigratedOnce)
{
    const struct {
        const char *database;
        std::vector<const char *> charges;
        // First case: the highest receipt number is 120 and the log has three entries with 20593,
        // so 120 - 3 = 117. The entry with 20594 is there to show that others are not counted. The
        // second case has neither table and must give 0 instead of failing.
        const char *basicCode;   // highest receipt number minus new-receipt log entries
    } cases[] = {
        {"varrick_migrate_receipts",
         {"CREATE TABLE receipt (number int)", "INSERT INTO receipt VALUES (50),(120),(7)",
          "CREATE TABLE operlog (token int)", "INSERT INTO operlog VALUES (20593),(20593),(20593),(20594)"},
         "117"},
        {"varrick_migrate_bare", {}, "0"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(OpenDatabase(QString::fromUtf8(c.database)));
        ASSERT_TRUE(db->Exec("CREATE TABLE parameter (id char(20) NOT NULL default '', name char(20) default '', "
                             "nameC char(20) default '', intValue int default 0, strValue char(20) default '', "
                             "fValue double default 0)"));
        ASSERT_TRUE(db->Exec("INSERT INTO parameter(id,name,strValue) VALUES ('old1','Clinic','Q')"));
        for (const char *sql : c.charges)
            ASSERT_TRUE(db->Exec(QString::fromUtf8(sql))) << sql;
        owner.tables = {{"alpha", "阿尔法", {kCreateAlpha}}};
        RunProgram();
        // The second run must find the work done. If it migrated again, there would be a second
        // pair of rows or changed values in the check below.
        RunProgram();

        // The old row Clinic is not in this list, so the migration did not turn what was there
        // into rows of type 1.
        EXPECT_EQ(Rows("select name,strValue,type from parameter where type=1 order by name"),
                  QStringList({QStringLiteral("BasicCode %1 1").arg(c.basicCode), "ChargeCode 1 1"}))
            << c.database;
        // The new rows get ids of 32 lower case hexadecimal digits, which fill the widened
        // char(32) column exactly.
        for (const QString &id : Rows("select id from parameter where type=1"))
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(Rows("select column_name,column_type from information_schema.columns where table_schema=database() "
                       "and table_name='parameter' and column_name in ('id','name','strValue','type') order by column_name"),
                  QStringList({"id char(32)", "name char(40)", "strValue char(60)", "type int(11)"}))
            << c.database;
        // The version rows share the table with the migrated ones, so the migration has to be
        // finished before alpha's version can be stored.
        EXPECT_TRUE(VersionRows().contains("alpha alpha 1")) << c.database;
    }
}

// Rows of one table share their id, the table's name: clearing the lower
// version must not take the higher one with it.
TEST_F(VarrickTest, OfSeveralVersionRowsTheHighestSurvives)
{
    // Three situations in one table: two different versions for patient, two equal ones for twice,
    // and keep, which no module registers.
    ASSERT_TRUE(OpenOwnDatabase());
    // There is no unique key, which is what lets the same id be inserted twice.
    ASSERT_TRUE(db->Exec("CREATE TABLE parameter (id char(32) NOT NULL default '', name char(40) NOT NULL default '', "
                         "nameC varchar(100) default '', intValue int default 0, strValue char(60) default '', "
                         "fValue double default 0, type int NOT NULL default 0)"));
    ASSERT_TRUE(db->Exec("INSERT INTO parameter(id,name,intValue,type) VALUES "
                         "('patient','patient',20,0),('patient','patient',23,0),('keep','keep',4,0),"
                         "('twice','twice',2,0),('twice','twice',2,0)"));
    // 25 steps with nothing to do: the table is registered with 24, so starting from 23 the steps
    // 23 and 24 count and it ends at 25.
    owner.tables = {{"patient", "患者基本信息", std::vector<const char *>(25, nullptr)},
                    {"twice", "两次", {nullptr, nullptr, nullptr}}};
    RunProgram();
    // patient is asked for from 23, not from 20. For twice one of the equal rows has to remain; if
    // both were cleared, it would be asked for from 0.
    EXPECT_EQ(owner.asked, QStringList({"patient from 23", "twice from 2"}));
    // Sorted by intValue as well, so that a row left over by mistake would appear at a fixed
    // place. The row of keep is untouched although its table is unknown here.
    EXPECT_EQ(Rows("select id,name,intValue from parameter where type=0 order by name,intValue"),
              QStringList({"keep keep 4", "patient patient 25", "twice twice 3"}));
}

// A module that refused to start is freed by the host before PM_HOST_START,
// and the modules loaded before the registry are freed before it at exit:
// neither may leave code behind that the registry still calls.
TEST_F(VarrickTest, FreedModulesTablesAreNeverTouched)
{
    ASSERT_TRUE(OpenOwnDatabase());
    // The modules with tables are loaded before the registry on purpose, as this is the order in
    // which they are freed before it at exit. PM_HOST_INIT comes after all loads, so the registry
    // is there to take the registrations.
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::TestModulePath("TestTableOwner"))) << bus.LastError().toStdString();
    // The handle is kept just to ask later whether the host has freed the module.
    MODULE_HANDLE refuser = bus.Load(CTestBus::TestModulePath("TestTableRefuser"));
    ASSERT_TRUE(refuser) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Varrick"))) << bus.LastError().toStdString();
    bus.RunHostInit();
    // If the module were still loaded, the checks below would prove nothing about freed code.
    ASSERT_FALSE(bus.IsLoaded(refuser));

    EXPECT_EQ(bus.Start(), 1);
    EXPECT_EQ(UpgradeLines(), QStringList({"_DB_: 测试表(owned_live)表的升级操作结果:从0到1"}));
    EXPECT_TRUE(db->TableExists(QStringLiteral("owned_live")));
    EXPECT_FALSE(db->TableExists(QStringLiteral("owned_gone")));
    for (const char *table : {"owned_live", "owned_gone"}) {
        TABLE_DESC *found = nullptr;
        bus.Send(PM_TABLE_FIND_BY_NAME, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&found));
        // The live table must be found and the one of the freed module must not, even though it
        // had been registered before its module refused.
        EXPECT_EQ(found != nullptr, qstrcmp(table, "owned_live") == 0) << table;
    }

    // Drops what was traced so far, so that the lines below come from the exit alone.
    capture.Clear();
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    // Two lines, because the module registers separate prototypes for record and detailRecord.
    // They are written by the destructor in the module's own code, so the prototypes were deleted
    // while that code was still loaded.
    EXPECT_EQ(capture.Lines().filter(QStringLiteral("prototype deleted")),
              QStringList({"owned_live prototype deleted", "owned_live prototype deleted"}));
}

// Needs no database: the tables are registered and looked up, and PM_HOST_START is never sent.
TEST_F(VarrickTest, LookupsFindTheFirstRegisteredMatch)
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Varrick"))) << bus.LastError().toStdString();
    // Codes left at 0 mean that the table has none for that action. A null name gives a
    // description without a prototype.
    auto make = [](const char *table, uint16_t add, uint16_t change, uint16_t remove) {
        auto *desc = new TABLE_DESC;
        desc->record = table ? new CTestTableRecord(QString::fromUtf8(table)) : nullptr;
        desc->addCode = add;
        desc->changeCode = change;
        desc->deleteCode = remove;
        return desc;
    };
    TABLE_DESC *bare = make(nullptr, 0x5010, 0, 0);   // no prototype: never found by name
    TABLE_DESC *receipt = make("receipt", 0x5071, 0x5072, 0x5073);
    // The same name in other letters and the same change code as receipt, so both kinds of lookup
    // have two candidates and the one registered first must win.
    TABLE_DESC *receipt2 = make("Receipt", 0, 0x5072, 0);
    TABLE_DESC *detail = make("detail", 0x5074, 0, 0);
    detail->detailRecord = detail->record;   // one prototype in two places
    // detail is registered twice, so the exit meets the same description and the same prototype
    // more than once.
    const std::vector<TABLE_DESC *> registered{bare, receipt, receipt2, detail, detail};
    bus.AddHandler(PM_HOST_INIT, [&](intptr_t, intptr_t) {
        for (TABLE_DESC *desc : registered)
            CTestBus::BusSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(desc), 0);
    });
    bus.RunHostInit();

    // A value that no lookup returns, used for comparison and never dereferenced. It tells an
    // answer of "not found", which writes nullptr, from a question that was not handled and left
    // the variable alone.
    TABLE_DESC *const untouched = reinterpret_cast<TABLE_DESC *>(1);
    const struct {
        const char *name;
        TABLE_DESC *expected;
    } byName[] = {{"RECEIPT", receipt}, {"receipt", receipt}, {"detail", detail}, {"nope", nullptr}, {nullptr, untouched}};
    for (const auto &c : byName) {
        TABLE_DESC *found = untouched;
        bus.Send(PM_TABLE_FIND_BY_NAME, reinterpret_cast<intptr_t>(c.name), reinterpret_cast<intptr_t>(&found));
        EXPECT_EQ(found, c.expected) << (c.name ? c.name : "(null)");
    }
    const struct {
        int code;
        // The three codes of a table all lead to it. 0 has to be left unanswered, or it would
        // match the tables that have no code for some action.
        TABLE_DESC *expected;
    } byCode[] = {{0x5072, receipt}, {0x5073, receipt}, {0x5010, bare}, {0x5074, detail}, {0x1234, nullptr}, {0, untouched}};
    for (const auto &c : byCode) {
        TABLE_DESC *found = untouched;
        bus.Send(PM_TABLE_FIND_BY_CODE, c.code, reinterpret_cast<intptr_t>(&found));
        EXPECT_EQ(found, c.expected) << c.code;
    }
    intptr_t list = 0;
    bus.Send(PM_TABLE_GET_LIST, 0, reinterpret_cast<intptr_t>(&list));
    ASSERT_NE(list, 0);
    // Compared entry by entry: five entries in the order of registration, the repeated one
    // included.
    EXPECT_EQ(*reinterpret_cast<const TABLE_DESC_LIST *>(list), registered);

    // From here on, just the deletions made by the exit are counted.
    prototypesDeleted = 0;
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    // receipt, receipt2 and detail have one prototype each, and bare has none. The one of detail
    // can be reached four ways, through two registrations with two fields each, and must still be
    // deleted once.
    EXPECT_EQ(prototypesDeleted, 3);
}

// A desk's connection that, once its step's first row change is committed,
// holds still until another desk waits for its turn to upgrade: a desk in
// the middle of a long step when a second one starts.
class CHoldingRecordset : public CForwardingRecordset {
public:
    // Takes a second connection to look at the server, because the real one is busy with the step.
    // The test must leave that connection alone while the thread that uses this recordset runs.
    CHoldingRecordset(IDbRecordset *real, CTestDatabase &watcher) : CForwardingRecordset(real), m_watcher(watcher) {}
    // A plain flag written by the upgrading thread, so it is to be read after that thread has been
    // joined.
    bool SawWaiter() const { return m_sawWaiter; }

    // The statement runs first and its result is returned unchanged; the wait comes after it.
    // m_held makes the wait happen once, so later commits pass without delay.
    bool Execute(const char *sql) override
    {
        const bool ran = Real()->Execute(sql);
        if (ran && !m_held && qstrcmp(sql, "COMMIT") == 0) {
            m_held = true;
            QElapsedTimer waited;
            waited.start();
            // The limit of 30 seconds lets the test fail on SawWaiter instead of hanging when no
            // second desk ever waits.
            while (!m_sawWaiter && waited.elapsed() < 30000) {
                // Finds a session whose current statement asks for the lock. The query itself
                // begins with "select count", so it does not find itself.
                m_sawWaiter = m_watcher.Value("select count(*) from information_schema.processlist "
                                              "where info like 'select GET_LOCK(%'") != QLatin1String("0");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return ran;
    }

private:
    CTestDatabase &m_watcher;
    bool m_held = false;
    bool m_sawWaiter = false;
};

// Two desks started after a new release: the second waits while the first
// upgrades, says so, reads the versions again once its turn comes and runs
// no step a second time -- neither the counted one nor the data step.
TEST_F(VarrickTest, SecondDeskWaitsForTheFirstAndRunsNoStepAgain)
{
    // Each step leaves a trace if it runs twice. n goes from 100 to 101 in step 1, which logs 101,
    // and to 105 in step 2 with diff 4. A second step 2 would give 109, and a second step 1
    // another row in kappa_log.
    static const CUpgradeSteps kappa({
        {"kappa", 2, {
            UpgradeStep::Create(1, 1, {"CREATE TABLE kappa (id char(32) NOT NULL PRIMARY KEY, n int NOT NULL, diff int NOT NULL)"}),
            UpgradeStep::At(1, {"ALTER TABLE kappa ADD note char(8) NOT NULL default ''", "UPDATE kappa SET n=n+1",
                                "INSERT INTO kappa_log(v) SELECT n FROM kappa"}),
            UpgradeStep::At(2, {"UPDATE kappa SET n=n+diff"}),
        }},
    });
    ASSERT_TRUE(OpenOwnDatabase());
    ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateVersions)));
    ASSERT_TRUE(db->Exec("INSERT INTO parameter(id,name,intValue) VALUES ('kappa','kappa',1)"));
    // InnoDB, so that the row changes of a step belong to a transaction that ends with the COMMIT
    // the holding recordset waits for.
    ASSERT_TRUE(db->Exec("CREATE TABLE kappa (id char(32) NOT NULL PRIMARY KEY, n int NOT NULL, diff int NOT NULL)ENGINE=InnoDB"));
    ASSERT_TRUE(db->Exec("CREATE TABLE kappa_log (v int)ENGINE=InnoDB"));
    ASSERT_TRUE(db->Exec("INSERT INTO kappa VALUES ('r1',100,4)"));
    owner.tables = {{"kappa", "卡帕", {}, true, &kappa}};

    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Varrick"))) << bus.LastError().toStdString();
    owner.Bind(bus);
    bus.RunHostInit();
    CRecordsetLease firstDesk(&CTestBus::BusSend);
    ASSERT_TRUE(firstDesk);
    CHoldingRecordset holding(firstDesk.Get(), *db);
    // asked is set after turnTaken, so once the test sees asked, the value of turnTaken is final.
    std::atomic<bool> turnTaken{false}, asked{false};
    int reached = 0;
    std::thread first([&] {
        // Declared before progress, so it is destroyed after it: the turn is held until Finish has
        // stored the result, and the second desk cannot read a version that is about to change.
        CUpgradeTurn turn(&holding);
        turnTaken = turn.Take(nullptr);
        asked = true;
        if (!turnTaken)
            return;
        CUpgradeProgress progress(QStringLiteral("kappa"), QStringLiteral("kappa"), 1, false, nullptr);
        {
            // The scope ends before Finish is called, so it covers the steps alone.
            const CUpgradeSteps::CProgressScope scope(&progress);
            reached = kappa.Upgrade(&holding, "kappa", 1);
        }
        progress.Finish(&holding, reached);
    });
    // The second desk may start only when the first has tried for its turn; otherwise it could get
    // the turn itself and the test would check nothing.
    while (!asked)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The thread has to be joined before the ASSERT below can leave the test, because destroying a
    // std::thread that is still joinable ends the program.
    if (!turnTaken) {
        first.join();
        firstDesk = CRecordsetLease();
    }
    ASSERT_TRUE(turnTaken);
    capture.Clear();
    // Runs on the test's own thread and returns after it has had its turn, which the first desk
    // gives up only after seeing it wait.
    EXPECT_EQ(bus.Start(), 1);   // the second desk
    first.join();
    // Gives the connection back while the database module is still loaded; the exit follows.
    firstDesk = CRecordsetLease();
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();

    EXPECT_TRUE(holding.SawWaiter());
    // The versions the steps start from are 1 and 2, so the first desk ends at 3.
    EXPECT_EQ(reached, 3);
    EXPECT_TRUE(capture.Lines().contains(QStringLiteral("_DB_: 另一台工作站正在升级数据表，请稍候……")));
    // When its turn came, the second desk read the versions again and found kappa at 3. With the
    // versions read before the wait, it would have asked for kappa from 1.
    EXPECT_TRUE(owner.asked.isEmpty());
    EXPECT_EQ(Rows("select n from kappa"), QStringList({"105"}));
    EXPECT_EQ(Rows("select v from kappa_log"), QStringList({"101"}));
    EXPECT_EQ(VersionRows(), QStringList({"kappa kappa 3"}));
    EXPECT_TRUE(Rows("select id from parameter where type=2").isEmpty());
}

// Gives the id of the connection that holds the lock, or 0 when it is free. The lock name has to
// match the one CUpgradeTurn uses. It contains a hash of the database name, so desks on different
// databases of one server do not wait for each other.
const char kTurnHolder[] = "SELECT IFNULL(IS_USED_LOCK(CONCAT('q8 table upgrade ', MD5(DATABASE()))), 0)";

// The server ends the session that holds the turn (an administrator's KILL)
// while the holder's step still runs on another connection: the desk that
// gets the lock next waits for that statement, and the holder finds its turn
// gone.
TEST_F(VarrickTest, ALostTurnHoldsTheNextDeskUntilTheHoldersStatementsEnd)
{
    ASSERT_TRUE(OpenOwnDatabase());
    ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateVersions)));
    ASSERT_TRUE(db->Exec("CREATE TABLE kappa (id char(32) NOT NULL PRIMARY KEY, n int NOT NULL)ENGINE=InnoDB"));
    ASSERT_TRUE(db->Exec("INSERT INTO kappa VALUES ('r1',100)"));
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    bus.RunHostInit();
    // Three connections: one that holds the turn, one that runs the first desk's step, and one for
    // the second desk. The first two must differ, as the test ends one while the other goes on.
    CRecordsetLease turnLease(&CTestBus::BusSend), stepLease(&CTestBus::BusSend), secondLease(&CTestBus::BusSend);
    ASSERT_TRUE(turnLease && stepLease && secondLease);
    ASSERT_GT(secondLease.Query(QStringLiteral("SELECT CONNECTION_ID() AS id")), 0);
    const QString secondSession = secondLease.Field("id");

    // Held by pointer so that the first desk can end at a chosen point, before its connections are
    // given back.
    auto first = std::make_unique<CUpgradeTurn>(turnLease.Get());
    ASSERT_TRUE(first->Take(nullptr));
    // Tells the turn which other session works under it. The lock disappears with its own session,
    // so the next desk needs this to know whose statements to wait for.
    first->NoteSession(stepLease.Get());
    const QString holder = db->Value(QString::fromUtf8(kTurnHolder));
    // The first desk's step waits for a row the test's connection holds.
    ASSERT_TRUE(db->Exec("START TRANSACTION"));
    // Locks the row until the COMMIT below, so the step's UPDATE hangs for as long as the test
    // wants.
    ASSERT_TRUE(db->Exec("SELECT n FROM kappa WHERE id='r1' FOR UPDATE"));
    std::atomic<bool> stepDone{false};
    std::thread step([&] {
        stepLease->Execute("UPDATE kappa SET n=n+1");
        stepDone = true;
    });
    // The step has to be waiting on the server before the kill, or the second desk would find no
    // statement to wait for.
    EXPECT_TRUE(AwaitServer([&] {
        return db->Value("select count(*) from information_schema.processlist where info like 'UPDATE kappa%'") == "1";
    }));

    std::atomic<bool> secondTook{false}, stepDoneAtTake{false};
    std::thread second([&] {
        CUpgradeTurn turn(secondLease.Get());
        secondTook = turn.Take(nullptr);
        // Read right after Take returns, which is the moment that matters; by the end of the test
        // the step is finished in any case.
        stepDoneAtTake = bool(stepDone);
    });
    // The second desk must already be queued for the lock, so that it gets it as soon as the
    // holder's session ends.
    EXPECT_TRUE(AwaitServer([&] {
        return db->Value("select count(*) from information_schema.processlist where info like 'select GET_LOCK(%'") == "1";
    }));
    // When a session ends, MySQL releases the locks it took with GET_LOCK. The step runs in
    // another session and is not affected.
    ASSERT_TRUE(db->Exec("KILL " + holder));
    // The lock is the second desk's now, and it still waits: the step runs.
    EXPECT_TRUE(AwaitServer([&] { return db->Value(QString::fromUtf8(kTurnHolder)) == secondSession; }));
    // The UPDATE still waits for the row, so the second desk cannot have gone on, although the
    // lock is already its own.
    EXPECT_FALSE(secondTook);
    ASSERT_TRUE(db->Exec("COMMIT"));
    step.join();
    // The holder learns it lost the turn and ends; only then the second desk starts.
    EXPECT_FALSE(first->StillHeld());
    EXPECT_TRUE(first->Lost());
    first.reset();
    second.join();
    EXPECT_TRUE(secondTook);
    EXPECT_TRUE(stepDoneAtTake);
    // One UPDATE ran, from 100 to 101: the kill of the other session neither undid nor repeated
    // it.
    EXPECT_EQ(Rows("select n from kappa"), QStringList({"101"}));
    EXPECT_TRUE(Rows("select id from parameter where type=2").isEmpty());
}

// A run whose turn the server ends inside a table's step finishes that table,
// runs no further table and says so, naming the tables it left.
TEST_F(VarrickTest, ARunThatLosesItsTurnStopsAndSaysWhatItLeft)
{
    ASSERT_TRUE(OpenOwnDatabase());
    ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateVersions)));
    ASSERT_TRUE(db->Exec("INSERT INTO parameter(id,name,intValue) VALUES ('alpha','alpha',1),('beta','beta',1)"));
    ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateAlpha)));
    ASSERT_TRUE(db->Exec(QString::fromUtf8(kCreateBeta)));
    // A local object, not a static one, since a step captures this test's fixture. Step 1 ends the
    // session that holds the turn, through the test's own connection, and reports success, so that
    // the loss is the run's only trouble.
    const CUpgradeSteps alphaSteps({
        {"alpha", 2, {
            UpgradeStep::Create(1, 1, {kCreateAlpha}),
            UpgradeStep::At(1, {}, [this](IDbRecordset *) { return db->Exec("KILL " + db->Value(QString::fromUtf8(kTurnHolder))); }),
            UpgradeStep::At(2, {"ALTER TABLE alpha ADD c int"}),
        }},
    });
    // Both tables are due and beta comes second, so it is the one that remains when the turn is
    // lost during alpha.
    owner.tables = {{"alpha", "阿尔法", {}, true, &alphaSteps},
                    {"beta", "贝塔", {kCreateBeta, "ALTER TABLE beta ADD d int"}}};
    RunProgram();
    // alpha goes on to 3, although the turn was lost in the step that starts from 1: a table that
    // was begun is finished.
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 3", "beta beta 1"}));
    EXPECT_FALSE(HasColumn("beta", "d"));
    QStringList boxes;
    for (const MessageBoxRequest &box : capture.Boxes())
        boxes << box.text;
    EXPECT_EQ(boxes, QStringList({"数据表升级期间，数据库服务器结束了本工作站的连接，升级已停止，以免与其他工作站同时升级。"
                                  "请重新启动程序继续升级。以下数据表本次没有升级：\nbeta"}));
    EXPECT_TRUE(Rows("select id from parameter where type=2").isEmpty());

    // The next start runs what was left.
    RunProgram();
    // alpha is not due any more, so its step with the KILL does not run again and beta gets
    // through.
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 3", "beta beta 2"}));
}

// The run started from the data manager: only the tables due are offered,
// and the results go to the dialog's log instead of the trace.
TEST_F(VarrickTest, RunByHandOffersTheTablesDueAndLogsTheResults)
{
    ASSERT_TRUE(OpenOwnDatabase());
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    // The module's object is created here instead of being loaded, so that the test can call its
    // upgrade directly with its own chooser and log.
    CVarrickModule varrick(&CTestBus::BusSend);
    // Does by hand what the loaded module would do with this message. It has to be in place before
    // RunHostInit, when the tables are registered.
    bus.AddHandler(PM_TABLE_REGISTER, [&](intptr_t a, intptr_t) { varrick.OnTableRegister(reinterpret_cast<TABLE_DESC *>(a)); });
    owner.tables = {{"alpha", "阿尔法", {kCreateAlpha}}, {"beta", "贝塔", {kCreateBeta}}};
    owner.Bind(bus);
    bus.RunHostInit();

    QStringList offered;
    QStringList log;
    // What the chooser returns: false plays a user who leaves the dialog without finishing it.
    bool finish = true;
    // Records the tables offered and picks them all. offered is never cleared, so it adds up over
    // the runs.
    const CSchemaUpgrade::TableChooser wizard = [&](const TABLE_DESC_LIST &due, TABLE_DESC_LIST &chosen) {
        for (TABLE_DESC *desc : due)
            offered << desc->record->GetTableName();
        chosen = due;
        return finish;
    };
    const CSchemaUpgrade::LineSink toLog = [&](const QString &line) { log << line; };
    // Clears the whole capture, trace lines included. A check on the trace has to come before a
    // call of this.
    auto boxTexts = [&] {
        QStringList texts;
        for (const MessageBoxRequest &box : capture.Boxes())
            texts << box.text;
        capture.Clear();
        return texts;
    };

    varrick.Upgrade().RunByHand(wizard, toLog);   // no parameter table yet
    EXPECT_EQ(boxTexts(), QStringList({"查询失败！"}));

    // The start creates the parameter table and brings both tables to version 1, after which
    // nothing is due.
    varrick.OnHostStart();
    capture.Clear();
    varrick.Upgrade().RunByHand(wizard, toLog);
    EXPECT_EQ(boxTexts(), QStringList({"数据库是最新版本，不需要升级。"}));
    EXPECT_TRUE(offered.isEmpty());

    // alpha is registered already, so this raises its version from 0 to 1 in the description the
    // registry holds. With 1 stored, the new step is due.
    owner.tables[0].AddStep("ALTER TABLE alpha ADD c int");
    owner.asked.clear();
    finish = false;
    varrick.Upgrade().RunByHand(wizard, toLog);
    EXPECT_EQ(offered, QStringList({"alpha"}));
    // The table had been chosen, but the dialog was not finished, so no step may run.
    EXPECT_TRUE(owner.asked.isEmpty());
    // alpha stays available after the cancelled run, so the next one can offer it again.
    ASSERT_EQ(varrick.Registry().Available().size(), 1u);
    EXPECT_EQ(varrick.Registry().Available()[0], owner.tables[0].desc);

    finish = true;
    varrick.Upgrade().RunByHand(wizard, toLog);
    // The text in the log lacks the "_DB_: " that the trace lines begin with.
    EXPECT_EQ(log, QStringList({"阿尔法(alpha)表的升级操作结果:从1到2"}));
    EXPECT_TRUE(UpgradeLines().isEmpty());
    EXPECT_EQ(VersionRows(), QStringList({"alpha alpha 2", "beta beta 1"}));
    EXPECT_TRUE(boxTexts().isEmpty());
}

} // namespace
