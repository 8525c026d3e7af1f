// The database client side every module shares: the lease gives its recordset
// back on every path, the transaction guard keeps all or nothing, and the
// upgrade runner stops at the last good version.
#include "recordsetlease.h"
#include "sqlmode.h"
#include "transactionguard.h"
#include "upgradesteps.h"

#include "fakerecordset.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Read by LendFake at the moment a lease is taken, so a test points it at its own FakeRecordset
// first. Changing it later does not affect a lease already held.
FakeRecordset *g_lent = nullptr;

// Plays the bus function. For PM_DB_GET_RECORDSET the last argument is the address of the caller's
// recordset pointer, carried as an integer, and the answer is written through it; other ids leave
// it untouched.
void LendFake(int id, intptr_t, intptr_t b)
{
    if (id == PM_DB_GET_RECORDSET)
        *reinterpret_cast<IDbRecordset **>(b) = g_lent;
}

// Leaves the caller's pointer unwritten, so a lease taken through it has to read as false from its
// own starting state.
void LendNothing(int, intptr_t, intptr_t) {}

TEST(RecordsetLease, GivesBackOnReturnAndOnException)
{
    FakeRecordset fake;
    g_lent = &fake;
    {
        CRecordsetLease rs(&LendFake);
        // ASSERT ends the test here when nothing was lent, because the next statement runs through
        // the lent recordset.
        ASSERT_TRUE(rs);
        rs.Execute(QStringLiteral("update t set a=1"));
    }
    EXPECT_EQ(fake.releases, 1);
    // The throw unwinds the try block, so the lease is destroyed before the handler is entered and
    // the count goes from 1 to 2.
    try {
        CRecordsetLease rs(&LendFake);
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(fake.releases, 2);
}

TEST(RecordsetLease, NothingLentIsFalseAndReleasesNothing)
{
    CRecordsetLease rs(&LendNothing);
    EXPECT_FALSE(rs);
    // A null bus function has to give an empty lease, just as a bus that answers nothing does.
    CRecordsetLease noBus(nullptr);
    EXPECT_FALSE(noBus);
}

TEST(RecordsetLease, MovedLeaseGivesBackOnceAndAssignmentGivesBackTheOldOne)
{
    FakeRecordset first;
    FakeRecordset second;
    {
        g_lent = &first;
        CRecordsetLease kept;
        EXPECT_FALSE(kept);
        {
            CRecordsetLease rs(&LendFake);
            // The moved-from lease dies at the closing brace; a count still at 0 after it shows
            // that the duty to release went over to kept.
            kept = std::move(rs);
        }
        EXPECT_EQ(first.releases, 0);
        ASSERT_TRUE(kept);
        g_lent = &second;
        // The temporary borrows second before the assignment runs. The assignment must return
        // first at once, while second stays out until kept leaves its scope; the final counts of 1
        // and 1 show that neither goes back twice.
        kept = CRecordsetLease(&LendFake);
        EXPECT_EQ(first.releases, 1);
        EXPECT_EQ(second.releases, 0);
    }
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(second.releases, 1);
}

TEST(TransactionGuard, RollsBackUnlessCommitted)
{
    FakeRecordset fake;
    {
        // The inner scope matters: the guard's destructor must have run before the statements are
        // compared, since the ROLLBACK is expected from it.
        CTransactionGuard transaction(&fake);
        ASSERT_TRUE(transaction.IsOpen());
        fake.Execute("insert into t values(1)");
    }
    EXPECT_EQ(fake.statements, (QStringList{"START TRANSACTION", "insert into t values(1)", "ROLLBACK"}));

    fake.statements.clear();
    {
        CTransactionGuard transaction(&fake);
        // After a successful commit the destructor must add nothing, so the list ends with COMMIT.
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_EQ(fake.statements, (QStringList{"START TRANSACTION", "COMMIT"}));
}

TEST(TransactionGuard, FailedCommitIsReportedAndRolledBack)
{
    FakeRecordset fake;
    // The fake records a statement before refusing it, so COMMIT is in the list too and the
    // ROLLBACK has to come after it.
    fake.failing << "COMMIT";
    {
        CTransactionGuard transaction(&fake);
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(fake.statements.last(), "ROLLBACK");
}

TEST(TransactionGuard, RunAllStopsAtTheFirstFailure)
{
    FakeRecordset fake;
    fake.failing << "b";
    // The refused "b" still appears in the expected list because the fake notes it first; "c" must
    // not be sent at all.
    EXPECT_FALSE(CTransactionGuard::RunAll(&fake, {"a", "b", "c"}));
    EXPECT_EQ(fake.statements, (QStringList{"START TRANSACTION", "a", "b", "ROLLBACK"}));
    EXPECT_FALSE(CTransactionGuard::RunAll(nullptr, {"a"}));
}

// The work before the commit runs after the statements, on the same
// transaction, and its failure takes the statements back.
TEST(TransactionGuard, RunAllRunsTheWorkBeforeItsCommit)
{
    struct Case {
        const char *name;
        const char *failing;
        bool workSucceeds;
        bool stored;
        QStringList statements;
    } cases[] = {
        {"work done", "", true, true, {"START TRANSACTION", "a", "work", "COMMIT"}},
        {"work refused", "", false, false, {"START TRANSACTION", "a", "work", "ROLLBACK"}},
        {"statement failed", "a", true, false, {"START TRANSACTION", "a", "ROLLBACK"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecordset fake;
        fake.failing << c.failing;
        // The lambda writes "work" into the same list as the SQL, which lets one comparison check
        // its place between "a" and COMMIT, and its absence when "a" was refused.
        const bool stored = CTransactionGuard::RunAll(&fake, {"a"}, [&] {
            fake.statements << "work";
            return c.workSucceeds;
        });
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(fake.statements, c.statements);
    }
}

// Shared by every run over Steps(), whose step 1 calls MarkSpecial, so a test that reads it must
// reset it first.
bool g_specialRan = false;
bool MarkSpecial(IDbRecordset *)
{
    g_specialRan = true;
    return true;
}

// The table statements a run made, without the mode switches around them.
QStringList TableStatements(const FakeRecordset &fake)
{
    QStringList statements;
    for (const QString &statement : fake.statements) {
        if (!statement.startsWith(QLatin1String("SET SESSION sql_mode")))
            statements << statement;
    }
    return statements;
}

const CUpgradeSteps &Steps()
{
    using namespace UpgradeStep;
    // At(n) takes the table from version n to n+1: with "add b" of At(2) refused the run ends at
    // 2, and with nothing refused it ends at the registered 5.
    static const CUpgradeSteps steps({
        {"note", 5, {
            Create(1, 1, {"create note"}),
            At(1, {"add a", "fill a"}, &MarkSpecial),
            At(2, {"add b"}),
            Always(3, {"add c"}),
            At(4, {"add d"}),
        }},
    });
    return steps;
}

TEST(UpgradeSteps, RunsFromTheStoredVersionAndStopsAtTheLastGoodOne)
{
    struct Case {
        int from;
        QStringList failing;
        int reached;
        QStringList statements;
    };
    // Always concerns failure, not repetition: a run from 5 does not send "add c" again.
    const Case cases[] = {
        {0, {}, 5, {"create note", "add a", "fill a", "add b", "add c", "add d"}},
        {3, {}, 5, {"add c", "add d"}},
        {5, {}, 5, {}},
        {0, {"add b"}, 2, {"create note", "add a", "fill a", "add b"}},
        // an "always" step raises the version even when it fails
        {3, {"add c"}, 5, {"add c", "add d"}},
        // later statements of a step are not checked
        {1, {"fill a"}, 5, {"add a", "fill a", "add b", "add c", "add d"}},
    };
    for (const Case &c : cases) {
        FakeRecordset fake;
        fake.failing = c.failing;
        // The table is registered as "note" and asked for as "NOTE", so each case also checks that
        // the lookup ignores case.
        EXPECT_EQ(Steps().Upgrade(&fake, "NOTE", c.from), c.reached) << "from " << c.from;
        EXPECT_EQ(TableStatements(fake), c.statements) << "from " << c.from;
    }
}

TEST(UpgradeSteps, SpecialRunsOnlyAfterItsStepSucceeded)
{
    FakeRecordset fake;
    g_specialRan = false;
    // "add a" is the first statement of its step, so refusing it fails the step and its function
    // must not be called. The second run starts from 1 again with the refusal lifted.
    fake.failing << "add a";
    Steps().Upgrade(&fake, "note", 1);
    EXPECT_FALSE(g_specialRan);
    fake.failing.clear();
    Steps().Upgrade(&fake, "note", 1);
    EXPECT_TRUE(g_specialRan);
}

TEST(UpgradeSteps, AFunctionWithoutStatementsDecidesItsStep)
{
    using namespace UpgradeStep;
    bool answer = false;
    int calls = 0;
    const CUpgradeSteps steps({
        {"t", 3, {
            At(0, {}, [&](IDbRecordset *) { ++calls; return answer; }),
            Always(1, {}, [&](IDbRecordset *) { ++calls; return false; }),
            At(2, {"add z"}),
        }},
    });
    FakeRecordset fake;
    // The function of At(0) answers false, so the version stays at 0 and the later steps are not
    // tried: one call.
    EXPECT_EQ(steps.Upgrade(&fake, "t", 0), 0);
    EXPECT_EQ(calls, 1);
    answer = true;
    // Now At(0) makes the second call and succeeds. Always(1) makes the third, and its false still
    // raises the version to 2, so At(2) sends "add z" and the run reaches 3.
    EXPECT_EQ(steps.Upgrade(&fake, "t", 0), 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(TableStatements(fake), QStringList{"add z"});
}

TEST(UpgradeSteps, UnknownTableOrNoRecordsetKeepsItsVersion)
{
    FakeRecordset fake;
    // An unknown table gives back the version passed in, here 3, whereas RegisteredVersion answers
    // 0 for it.
    EXPECT_EQ(Steps().Upgrade(&fake, "other", 3), 3);
    EXPECT_EQ(Steps().Upgrade(nullptr, "note", 3), 3);
    EXPECT_TRUE(fake.statements.isEmpty());
    EXPECT_TRUE(Steps().Owns("Note"));
    EXPECT_EQ(Steps().RegisteredVersion("note"), 5);
    EXPECT_EQ(Steps().RegisteredVersion("other"), 0);
}

} // namespace

// The tables' statements carry defaults that strict mode refuses; the
// connection is strict again before anyone else uses it, and a run with
// nothing to do switches nothing.
TEST(UpgradeSteps, TableStatementsRunUnderTheServersModeOnly)
{
    FakeRecordset fake;
    Steps().Upgrade(&fake, "note", 4);
    // The raw list is compared here, not TableStatements, because the mode switches and their
    // order around the one remaining step are what is tested.
    EXPECT_EQ(fake.statements, (QStringList{QString::fromUtf8(kRelaxedSqlModeStatement), "add d",
                                            QString::fromUtf8(kStrictSqlModeStatement)}));
    fake.statements.clear();
    Steps().Upgrade(&fake, "note", 5);
    EXPECT_TRUE(fake.statements.isEmpty());
}
