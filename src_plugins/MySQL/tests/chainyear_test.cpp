// The busy chain's year at a hundredth of its charges: filled with the
// triggers off and the summaries rebuilt by the charge module's login, it
// equals the year filled row by row through the triggers; a kept year is
// taken back while the tables' form and the generator stay, and filled anew
// when either changes.
#include "chainyear.h"
#include "chainyearkeep.h"
#include "chainyeartriggers.h"

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr unsigned kParts = ChainYear::Charges | ChainYear::Repayments;

class ChainYearTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<CTestDatabase>(QStringLiteral("q8_test_chainyear"));
        ASSERT_TRUE(s_db->IsReady() && s_db->UseForDatabaseModule());
        CTestBus &bus = CTestBus::Instance();
        s_fakes.holdsEveryRight = true;
        s_fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL")));
        ASSERT_TRUE(ChainYear::LoadOwners(kParts));
        bus.RunHostInit();
    }
    static void TearDownTestSuite()
    {
        CTestBus::Instance().Exit();
        s_db.reset();
    }

    static ChainYear::Options Small()
    {
        ChainYear::Options options;
        options.divisor = 100;
        options.scale = 1;
        options.keep.clear();
        options.fillPool = 0;
        return options;
    }

    // Every table gone, so that the next fill starts as on a new database.
    static void DropTables()
    {
        for (const QStringList &row : s_db->Rows(QStringLiteral(
                 "SELECT table_name FROM information_schema.tables WHERE table_schema=DATABASE()")))
            ASSERT_TRUE(s_db->Exec(QStringLiteral("DROP TABLE `%1`").arg(row.at(0)))) << qPrintable(s_db->LastError());
    }

    static QStringList Triggers()
    {
        QStringList forms;
        for (const ChainYearTriggers::Trigger &trigger : ChainYearTriggers::Read(*s_db))
            forms << trigger.name + QLatin1Char(' ') + trigger.form;
        return forms;
    }

    static inline std::unique_ptr<CTestDatabase> s_db;
    static inline CTestFakes s_fakes;
};

TEST_F(ChainYearTest, BulkFillEqualsTheFillThroughTheTriggers)
{
    DropTables();
    ChainYear::Options slow = Small();
    slow.bulk = false;
    ASSERT_TRUE(ChainYear::Fill(*s_db, kParts, slow));
    const QStringList rowByRow = s_db->TableChecksums(s_db->Name());
    const QStringList armed = Triggers();
    ASSERT_GE(armed.size(), 6) << "the day summary's triggers";
    ASSERT_TRUE(rowByRow.filter(QStringLiteral("day_items")).value(0).split(QLatin1Char(' ')).value(1).toInt() > 0);

    DropTables();
    ASSERT_TRUE(ChainYear::Fill(*s_db, kParts, Small()));
    EXPECT_EQ(s_db->TableChecksums(s_db->Name()), rowByRow);
    EXPECT_EQ(Triggers(), armed) << "the login made every trigger again";
}

TEST_F(ChainYearTest, KeptYearIsTakenUntilItsFormChanges)
{
    QTemporaryDir keep;
    ASSERT_TRUE(keep.isValid());
    ChainYear::Options options = Small();
    options.keep = keep.path();
    DropTables();
    ASSERT_TRUE(ChainYear::Fill(*s_db, kParts, options));
    const QStringList filled = s_db->TableChecksums(s_db->Name());
    const QStringList kept = QDir(keep.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(kept.size(), 1);
    // A mark only the kept copy holds: found again when the year is taken from it.
    const QString note = QStringLiteral("SELECT QUOTE(note) FROM receipt WHERE id='R1'");
    const QString filledNote = s_db->Value(note);
    ASSERT_TRUE(s_db->Exec(QStringLiteral("UPDATE receipt SET note='kept' WHERE id='R1'")));
    ASSERT_TRUE(ChainYearKeep::Keep(*s_db, QDir(keep.path()).filePath(kept.front())));

    const auto addColumn = [](IDbRecordset *rs, const char *table) {
        ChainYear::UpgradeOnBus(rs, table);
        if (!qstrcmp(table, "repayment"))
            rs->Execute("ALTER TABLE repayment ADD COLUMN extra int");
    };
    ChainYear::Options otherPatients = options;
    otherPatients.patients = 50000;
    const struct {
        const char *name;
        ChainYear::Options options;
        ChainYear::Upgrade upgrade;
        bool taken;
    } cases[] = {
        {"the same form", options, &ChainYear::UpgradeOnBus, true},
        {"a table changed", options, addColumn, false},
        {"the generator changed", otherPatients, &ChainYear::UpgradeOnBus, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DropTables();
        ASSERT_TRUE(ChainYear::Fill(*s_db, kParts, c.options, c.upgrade));
        EXPECT_EQ(s_db->Value(note), c.taken ? QStringLiteral("'kept'") : filledNote);
        if (c.taken) {
            ASSERT_TRUE(s_db->Exec(QStringLiteral("UPDATE receipt SET note=%1 WHERE id='R1'").arg(filledNote)));
            EXPECT_EQ(s_db->TableChecksums(s_db->Name()), filled);
            EXPECT_GE(Triggers().size(), 6) << "the kept year's tables keep their triggers";
        }
    }
    EXPECT_EQ(QDir(keep.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3)
        << "each form kept beside the others";
}

} // namespace
