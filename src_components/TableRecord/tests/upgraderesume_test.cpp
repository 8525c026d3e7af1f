// A table upgrade killed at any point of a step resumes at the next start on
// the test server without doing a row change twice: the connection is killed
// from a second connection at the point named, every later statement of that
// run fails (the program is gone), and a second run on a fresh connection
// finishes the step.
#include "dyingrecordset.h"
#include "servertabletest.h"
#include "upgradesteps.h"

#include <functional>
#include <vector>

namespace {

using namespace UpgradeStep;
using UpgradeResumeTest = CServerTableTest;

// Marks the statement a step is in, in a table of its own on the step's
// connection, the way the table registry does.
class CMarkingProgress : public CUpgradeSteps::IProgress {
public:
    void StepStarting(const char *, int, int) override {}
    void StepDone(IDbRecordset *recordset, const char *table, int) override
    {
        Recordset::Execute(recordset, QStringLiteral("DELETE FROM marks WHERE tbl='%1'").arg(QLatin1String(table)));
    }
    int ResumeAt(IDbRecordset *recordset, const char *table, int from) override
    {
        if (Recordset::Query(recordset, QStringLiteral("SELECT at FROM marks WHERE tbl='%1'").arg(QLatin1String(table))) <= 0)
            return -1;
        const QStringList mark = Recordset::Field(recordset, "at").split(QLatin1Char(':'));
        return mark.value(0).toInt() == from ? mark.value(1).toInt() : -1;
    }
    void StatementStarting(IDbRecordset *recordset, const char *table, int from, int index) override
    {
        Recordset::Execute(recordset, QStringLiteral("REPLACE INTO marks VALUES('%1','%2:%3')")
                                          .arg(QLatin1String(table)).arg(from).arg(index));
    }
};

// Runs the table's steps from version 1 on a connection killed at the point,
// then again on a fresh one: the version the second run reached, -1 when the
// first was not killed. The killed leases are kept: the pool never lends a
// dead one again.
int KillThenRunAgain(CTestDatabase &db, const CUpgradeSteps &steps, const char *table,
                     const CDyingRecordset::KillPoint &kill, std::vector<CRecordsetLease> &killed)
{
    CMarkingProgress progress;
    const CUpgradeSteps::CProgressScope scope(&progress);
    killed.emplace_back(&CTestBus::BusSend);
    if (!killed.back())
        return -1;
    CDyingRecordset dying(killed.back().Get(), db, kill);
    steps.Upgrade(&dying, table, 1);
    if (!dying.Killed())
        return -1;
    CRecordsetLease next(&CTestBus::BusSend);
    return next ? steps.Upgrade(next.Get(), table, 1) : -1;
}

} // namespace

TEST_F(UpgradeResumeTest, KilledStepNeverChangesRowsTwice)
{
    static const CUpgradeSteps steps({
        {"tally", 1, {At(1, {"ALTER TABLE tally ADD note char(8) NOT NULL default ''", "UPDATE tally SET n=n+1",
                             "INSERT INTO tally_log(v) SELECT n FROM tally", "ALTER TABLE tally ADD KEY n_key (n)"})}},
    });
    const auto startsWith = [](const char *prefix) {
        return [prefix](const char *sql) { return qstrncmp(sql, prefix, qstrlen(prefix)) == 0; };
    };
    // Seen from another connection: a change is there once it is committed.
    const auto seen = [this](const char *query) {
        return [this, query](const char *) { return db.Value(QString::fromUtf8(query)) == QLatin1String("1"); };
    };
    const struct {
        const char *point;
        CDyingRecordset::KillPoint kill;
    } cases[] = {
        {"column added", startsWith("ALTER TABLE tally ADD note")},
        {"raise run, not committed", startsWith("UPDATE tally")},
        {"raise committed", seen("SELECT n FROM tally")},
        {"log row committed", seen("SELECT count(*) FROM tally_log")},
        {"step's last statement run", startsWith("ALTER TABLE tally ADD KEY")},
    };
    std::vector<CRecordsetLease> killed;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.point);
        ASSERT_TRUE(db.Exec("DROP TABLE IF EXISTS tally, tally_log, marks"));
        ASSERT_TRUE(db.Exec("CREATE TABLE tally(id int NOT NULL PRIMARY KEY, n int NOT NULL)ENGINE=InnoDB"));
        ASSERT_TRUE(db.Exec("CREATE TABLE tally_log(id int NOT NULL AUTO_INCREMENT PRIMARY KEY, v int)ENGINE=InnoDB"));
        ASSERT_TRUE(db.Exec("CREATE TABLE marks(tbl char(32) NOT NULL PRIMARY KEY, at char(16))ENGINE=InnoDB"));
        ASSERT_TRUE(db.Exec("INSERT INTO tally VALUES(1,0)"));
        EXPECT_EQ(KillThenRunAgain(db, steps, "tally", c.kill, killed), 2);

        EXPECT_EQ(db.Rows("SELECT n, note FROM tally"), QList<QStringList>({{"1", ""}}));
        EXPECT_EQ(db.Rows("SELECT v FROM tally_log"), QList<QStringList>({{"1"}}));
        EXPECT_EQ(db.KeyColumns("tally", "n_key"), QStringLiteral("n"));
        EXPECT_EQ(db.Value("SELECT count(*) FROM marks"), QStringLiteral("0"));
    }
}

// A step's function that adds rows without asking what is there (seed terms
// with new ids), killed at each point of its run and run again: the rows are
// there once, with a statement before it and without one.
TEST_F(UpgradeResumeTest, KilledFunctionOfAStepNeverAddsItsRowsTwice)
{
    const CUpgradeSteps::Special addTerms = [](IDbRecordset *recordset) {
        for (const char *name : {"gxy", "tnb", "xzb"}) {
            if (!Recordset::Execute(recordset, QStringLiteral("INSERT INTO term(id,name) VALUES(UUID(),'%1')")
                                                   .arg(QLatin1String(name))))
                return false;
        }
        return true;
    };
    static const CUpgradeSteps steps({
        {"term", 1, {At(1, {"ALTER TABLE term ADD spell char(8) NOT NULL default ''"}, addTerms)}},
        {"bare", 1, {At(1, {}, addTerms)}},
    });
    const auto startsWith = [](const char *prefix) {
        return [prefix](const char *sql) { return qstrncmp(sql, prefix, qstrlen(prefix)) == 0; };
    };
    const auto committed = [this](const char *) { return db.Value("SELECT count(*) FROM term") == QLatin1String("3"); };
    const struct {
        const char *point;
        const char *table;
        CDyingRecordset::KillPoint kill;
    } cases[] = {
        {"first row added", "term", startsWith("INSERT INTO term")},
        {"last row added, not committed", "term", [n = 0](const char *sql) mutable {
             return qstrncmp(sql, "INSERT INTO term", 16) == 0 && ++n == 3;
         }},
        {"rows committed, version not stored", "term", committed},
        {"first row added, no statement before", "bare", startsWith("INSERT INTO term")},
        {"rows committed, no statement before", "bare", committed},
    };
    std::vector<CRecordsetLease> killed;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.point);
        ASSERT_TRUE(db.Exec("DROP TABLE IF EXISTS term, marks"));
        ASSERT_TRUE(db.Exec("CREATE TABLE term(id char(36) NOT NULL PRIMARY KEY, name char(8) NOT NULL)ENGINE=InnoDB"));
        ASSERT_TRUE(db.Exec("CREATE TABLE marks(tbl char(32) NOT NULL PRIMARY KEY, at char(16))ENGINE=InnoDB"));
        EXPECT_EQ(KillThenRunAgain(db, steps, c.table, c.kill, killed), 2);
        EXPECT_EQ(db.Rows("SELECT name FROM term ORDER BY name"), QList<QStringList>({{"gxy"}, {"tnb"}, {"xzb"}}));
        EXPECT_EQ(db.Value("SELECT count(*) FROM marks"), QStringLiteral("0"));
    }
}
