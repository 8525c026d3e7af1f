// A table made fresh runs its steps in one go, its statements joined where
// they can be (rehearsed on a temporary table, or one ALTER for many): the
// table it leaves, its rows and the version reached must be those of the
// same steps run one statement at a time, as an older database's upgrade
// runs them.
#include "forwardingrecordset.h"
#include "servertabletest.h"
#include "upgradesteps.h"

namespace {

using namespace UpgradeStep;
using FreshTableTest = CServerTableTest;

// Chooses how a run goes through Marks: false for the run in one go, true for the step-by-step one
// it is compared with. The two callbacks have nothing to report here.
class CRunProgress : public CUpgradeSteps::IProgress {
public:
    explicit CRunProgress(bool fresh) : m_fresh(fresh) {}
    void StepStarting(const char *, int, int) override {}
    void StepDone(IDbRecordset *, const char *, int) override {}
    bool Marks() const override { return !m_fresh; }

private:
    bool m_fresh;
};

// Counts the statements that change the real table's form: each is written
// to disk by the server on its own.
class CCountingRecordset : public CForwardingRecordset {
public:
    using CForwardingRecordset::CForwardingRecordset;
    int RealChanges() const { return m_realChanges; }

    bool Execute(const char *sql) override
    {
        // Trimming and upper-casing make the prefix tests independent of layout and case; 22
        // characters are enough for the longest prefix compared, CREATE TEMPORARY.
        const QByteArray word = QByteArray(sql).trimmed().left(22).toUpper();
        // Stays true from a CREATE TEMPORARY until a DROP TEMPORARY, because a temporary table
        // hides the real one of the same name and an ALTER in between changes only the temporary.
        // CREATE TEMPORARY, ALTER, DROP TEMPORARY, ALTER thus counts 1.
        m_temporary = (m_temporary || word.startsWith("CREATE TEMPORARY")) && !word.startsWith("DROP TEMPORARY");
        const bool ran = Real()->Execute(sql);
        // A refused statement changes nothing and is not counted, and one ALTER with many clauses
        // counts once. INSERT, UPDATE and trigger statements are left out.
        if (ran && !m_temporary && !word.startsWith("DROP TEMPORARY")
            && (word.startsWith("CREATE TABLE") || word.startsWith("ALTER TABLE") || word.startsWith("DROP TABLE")))
            ++m_realChanges;
        return ran;
    }

private:
    int m_realChanges = 0;
    bool m_temporary = false;
};

// What a run leaves behind. All but realChanges must be equal between the two runs; that one is
// only held to a bound.
struct Made {
    int version;
    QString form;
    QList<QStringList> rows;
    int realChanges;
    QList<QStringList> triggers;
};

Made MakeTable(CTestDatabase &db, IDbRecordset *recordset, const CUpgradeSteps &steps, bool fresh)
{
    // Both runs start without the table. The drop goes through db and not through the counting
    // recordset, so it does not add to the count.
    db.Exec(QStringLiteral("DROP TABLE IF EXISTS t"));
    CRunProgress progress(fresh);
    // The scope has to be alive during Upgrade for the progress object to apply, and is declared
    // after it so that it ends first.
    const CUpgradeSteps::CProgressScope scope(&progress);
    CCountingRecordset counting(recordset);
    const int version = steps.Upgrade(&counting, "t", 0);
    // The second column of SHOW CREATE TABLE is the table's full definition. value() gives an
    // empty text instead of reading out of range when the table is missing. Rows are sorted by
    // their first column, so storage order cannot make two equal tables differ.
    return {version, db.Rows(QStringLiteral("SHOW CREATE TABLE t")).value(0).value(1),
            db.Rows(QStringLiteral("SELECT * FROM t ORDER BY 1")), counting.RealChanges(),
            db.Rows(QStringLiteral("SELECT trigger_name FROM information_schema.triggers WHERE "
                                   "trigger_schema=database() AND event_object_table='t'"))};
}

// A step's function that reads the table and touches nothing.
const CUpgradeSteps::Special readsTable = [](IDbRecordset *recordset) {
    // A negative answer means the query failed; an empty table is still a success.
    return Recordset::Query(recordset, QStringLiteral("SELECT * FROM t")) >= 0;
};

// A step's function that leaves something of its own on the table.
const CUpgradeSteps::Special makesTrigger = [](IDbRecordset *recordset) {
    // The server drops a table's triggers together with the table, so a run that replaced the
    // table after this step would lose the trigger, and the comparison of trigger names would show
    // it.
    return recordset->Execute("CREATE OR REPLACE TRIGGER t_added AFTER INSERT ON t FOR EACH ROW SET @added=NEW.id");
};

} // namespace

TEST_F(FreshTableTest, MadeInOneGoAsStepByStep)
{
    static const char kCreate[] = "CREATE TABLE t(id int NOT NULL PRIMARY KEY, a int default 0, f float default 0)ENGINE=InnoDB";
    // The cases are picked so that order matters. Adding b and then c, both AFTER id, must give
    // id, c, b, a, f. In the seeded case b starts at 3 and the UPDATE adds a, so the rows must
    // hold 8 and 9. Where step 2 adds b a second time the server refuses the duplicate column, so
    // neither c nor d may appear.
    const struct {
        const char *name;
        CUpgradeSteps steps;
        // A bound of 1 means that everything must reach the real table as a single statement; the
        // first case lists one CREATE and six ALTERs.
        int realChangesAtMost;   // of the fresh run: -1 no bound
    } cases[] = {
        {"columns placed, renamed, retyped and keyed",
         CUpgradeSteps({{"t", 3, {Create(1, 1, {kCreate}),
                                  At(1, {"ALTER TABLE t ADD b char(4) default '' AFTER id", "ALTER TABLE t ADD c int AFTER id"}),
                                  At(2, {"ALTER TABLE t CHANGE a z int NOT NULL default 7", "ALTER TABLE t ADD KEY k (z)",
                                         "ALTER TABLE t MODIFY b char(10) NOT NULL default 'x'"}),
                                  At(3, {"ALTER TABLE t DROP KEY k, ADD KEY k (b, z)"})}}}),
         1},
        {"an UPDATE of the empty table between",
         CUpgradeSteps({{"t", 2, {Create(1, 1, {kCreate}), At(1, {"ALTER TABLE t ADD b int default 1", "UPDATE t SET b=a"}),
                                  At(2, {"ALTER TABLE t ADD c int default 2"})}}}),
         1},
        {"seed rows, then ALTERs of a table with rows",
         CUpgradeSteps({{"t", 3, {Create(1, 1, {kCreate, "INSERT INTO t(id,a,f) VALUES(1,5,1.5),(2,6,2.25)"}),
                                  At(1, {"ALTER TABLE t ADD b int NOT NULL default 3", "UPDATE t SET b=b+a"}),
                                  At(2, {"ALTER TABLE t ADD c char(3) default 'c'"}),
                                  At(3, {"ALTER TABLE t MODIFY c char(8) default 'cc'", "ALTER TABLE t ADD KEY c (c)"})}}}),
         -1},
        {"a step's function between, then ALTERs of the empty table",
         CUpgradeSteps({{"t", 4, {Create(1, 1, {kCreate, "ALTER TABLE t ADD b int"}), At(1, {}, readsTable),
                                  At(2, {"ALTER TABLE t ADD c int", "ALTER TABLE t ADD KEY c (c)"}),
                                  ToDouble(3, "t", {"f"}), At(4, {"ALTER TABLE t ADD d int"})}}}),
         -1},
        {"a step's function makes a trigger on the empty table, then ALTERs",
         CUpgradeSteps({{"t", 3, {Create(1, 1, {kCreate}), At(1, {}, makesTrigger),
                                  At(2, {"ALTER TABLE t ADD c int", "ALTER TABLE t ADD KEY c (c)"}),
                                  At(3, {"ALTER TABLE t ADD d int"})}}}),
         -1},
        {"a step whose first statement fails stops the table there",
         CUpgradeSteps({{"t", 3, {Create(1, 1, {kCreate}), At(1, {"ALTER TABLE t ADD b int"}),
                                  At(2, {"ALTER TABLE t ADD b int", "ALTER TABLE t ADD c int"}),
                                  At(3, {"ALTER TABLE t ADD d int"})}}}),
         -1},
        {"a later statement's expected failure and an always step",
         CUpgradeSteps({{"t", 3, {Create(1, 1, {kCreate}),
                                  At(1, {"ALTER TABLE t ADD b int", "ALTER TABLE t DROP KEY nokey", "ALTER TABLE t ADD c int"}),
                                  Always(2, {"ALTER TABLE t DROP COLUMN nothere"}), At(3, {"ALTER TABLE t ADD d int"})}}}),
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The step-by-step run comes first and is the reference; the fresh run then drops its
        // table and builds its own through the same recordset.
        const Made stepwise = MakeTable(db, lease.Get(), c.steps, false);
        const Made fresh = MakeTable(db, lease.Get(), c.steps, true);
        // Two missing tables would have equal, empty forms and pass the comparisons below, so an
        // empty reference ends the test.
        ASSERT_FALSE(stepwise.form.isEmpty());
        EXPECT_EQ(fresh.version, stepwise.version);
        EXPECT_EQ(fresh.form, stepwise.form);
        EXPECT_EQ(fresh.rows, stepwise.rows);
        EXPECT_EQ(fresh.triggers, stepwise.triggers);
        // Counts every table whose name begins with t, so a helper table left behind under such a
        // name would raise the count above 1.
        EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema=database() "
                                          "AND table_name LIKE 't%'")),
                  QStringLiteral("1"));
        if (c.realChangesAtMost >= 0) {
            EXPECT_LE(fresh.realChanges, c.realChangesAtMost);
        }
    }
}
