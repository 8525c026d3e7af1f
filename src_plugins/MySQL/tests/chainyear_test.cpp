// The busy chain's year at a hundredth of its rows: filled with the
// triggers off and the summaries rebuilt by the charge module's login, it
// equals the year filled row by row through the triggers; a kept year is
// taken back while the tables' form and the generator stay, and filled anew
// when either changes; at a scale every table grows and each row still names
// rows there are.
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

// The visits too: the receipts' first-visit summary is kept from them.
constexpr unsigned kParts = ChainYear::Visits | ChainYear::Charges | ChainYear::Repayments;

// Fills a test database with a generated year and checks the result by queries. The suite prepares
// one database and loads the module once, and the tests share both; therefore each test drops the
// tables before its first fill and starts its options from Small. Static helpers turn what a fill
// left, checksums and triggers, into string lists that can be compared. The tests cover two ways
// of filling, the reuse of a kept year, growth with the scale, and the spread over fifty branches.
class ChainYearTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The steps run in this order so that the database and the faked rights are in place when
        // the module is loaded; the host's init comes last, after the owners are loaded.
        s_db = std::make_unique<CTestDatabase>(QStringLiteral("q8_test_chainyear"));
        ASSERT_TRUE(s_db->IsReady() && s_db->UseForDatabaseModule());
        CTestBus &bus = CTestBus::Instance();
        s_fakes.holdsEveryRight = true;
        s_fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL")));
        ASSERT_TRUE(ChainYear::LoadOwners(ChainYear::All));
        bus.RunHostInit();
    }
    static void TearDownTestSuite()
    {
        // The bus exits while the database still exists; the reverse order would take it from
        // under the module.
        CTestBus::Instance().Exit();
        s_db.reset();
    }

    // The common starting point: a hundredth of the rows at scale 1. keep is emptied, so a fill
    // has no folder of kept years unless a test names one.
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
        // A failing ASSERT returns from this helper only; the calling test goes on, marked as
        // failed.
        for (const QStringList &row : s_db->Rows(QStringLiteral(
                 "SELECT table_name FROM information_schema.tables WHERE table_schema=DATABASE()")))
            ASSERT_TRUE(s_db->Exec(QStringLiteral("DROP TABLE `%1`").arg(row.at(0)))) << qPrintable(s_db->LastError());
    }

    // Every table's checksum but the summaries' marks (the bulk fill takes
    // the triggers off and on); none may be left marked.
    static QStringList SummedTables()
    {
        // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_EQ(s_db->Value(QStringLiteral("SELECT COUNT(*) FROM kept_summaries WHERE marked>rebuilt")), "0");
        return s_db->DataChecksums(s_db->Name());
    }

    static QStringList Triggers()
    {
        QStringList forms;
        // Name and form together, so a trigger made again in another form shows up as a
        // difference.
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
    // With bulk off this fill is the reference; its checksums and triggers are recorded before the
    // tables are dropped for the second one.
    ChainYear::Options slow = Small();
    slow.bulk = false;
    ASSERT_TRUE(ChainYear::Fill(*s_db, kParts, slow));
    const QStringList rowByRow = SummedTables();
    const QStringList armed = Triggers();
    // Without a lower bound, two empty trigger lists would pass the comparison at the end.
    ASSERT_GE(armed.size(), 6) << "the day summary's triggers";
    ASSERT_TRUE(rowByRow.filter(QStringLiteral("day_items")).value(0).split(QLatin1Char(' ')).value(1).toInt() > 0);

    DropTables();
    ASSERT_TRUE(ChainYear::Fill(*s_db, kParts, Small()));
    EXPECT_EQ(SummedTables(), rowByRow);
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
    // Exactly one folder is needed, as its name is used below to overwrite the kept copy.
    ASSERT_EQ(kept.size(), 1);
    // A mark only the kept copy holds: found again when the year is taken from it.
    const QString note = QStringLiteral("SELECT QUOTE(note) FROM receipt WHERE id='R1'");
    // QUOTE returns the value as an SQL literal, or the bare word NULL, so it can be put back by
    // an UPDATE unchanged. For the same reason the mark is expected below as 'kept' with its
    // quotes.
    const QString filledNote = s_db->Value(note);
    ASSERT_TRUE(s_db->Exec(QStringLiteral("UPDATE receipt SET note='kept' WHERE id='R1'")));
    ASSERT_TRUE(ChainYearKeep::Keep(*s_db, QDir(keep.path()).filePath(kept.front())));

    // Does the usual upgrade and then widens one table, which changes the tables' form; qstrcmp
    // gives 0 for equal names.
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
        // A year taken from the folder shows the mark; one filled anew shows the generator's own
        // note.
        EXPECT_EQ(s_db->Value(note), c.taken ? QStringLiteral("'kept'") : filledNote);
        if (c.taken) {
            // The mark is taken off first, else the receipt table's checksum would differ from the
            // first fill's.
            ASSERT_TRUE(s_db->Exec(QStringLiteral("UPDATE receipt SET note=%1 WHERE id='R1'").arg(filledNote)));
            EXPECT_EQ(s_db->TableChecksums(s_db->Name()), filled);
            EXPECT_GE(Triggers().size(), 6) << "the kept year's tables keep their triggers";
        }
    }
    // One folder from the first fill, none from the same form, one each for the changed table and
    // the changed generator: 1 + 0 + 1 + 1 = 3.
    EXPECT_EQ(QDir(keep.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3)
        << "each form kept beside the others";
}

TEST_F(ChainYearTest, EveryTableGrowsWithTheScaleAndNamesRowsThereAre)
{
    DropTables();
    ChainYear::Options options = Small();
    options.scale = 3;
    // A count before scaling: 2000 patients at scale 3 are expected as 6000 rows.
    options.patients = 2000;
    ASSERT_TRUE(ChainYear::Fill(*s_db, ChainYear::All, options));

    using ChainYear::Scaled;
    const int receipts = Scaled(ChainYear::kReceipts, options);
    // The table text is placed after FROM, so it may carry a condition, as the receipts' does. In
    // the patlog row the product comes before the division: 4375 / 4 alone would be cut to 1093.
    const struct {
        const char *table;
        int rows;
    } sizes[] = {
        {"patient", 3 * 2000},
        {"patlog", Scaled(768, options) * 4375 / 4},
        {"receipt where id like 'R%'", receipts},
        {"detail", Scaled(ChainYear::kLines, options)},
        {"repayment", Scaled(ChainYear::kRepayments, options)},
        {"tessimorbase", Scaled(ChainYear::kCards, options)},
        {"tessimoroper", Scaled(ChainYear::kCardOperations, options)},
        {"item_times", Scaled(ChainYear::kDiscountUses, options)},
        {"review", 2 * receipts},
        {"task", Scaled(ChainYear::kLabOrders, options)},
        {"task_work", 4 * Scaled(ChainYear::kLabOrders, options)},
        {"picture", Scaled(ChainYear::kPictures, options)},
        {"booking", Scaled(ChainYear::kBookings, options)},
        {"treatment", Scaled(ChainYear::kTreatments, options)},
        {"operlog", Scaled(ChainYear::kOperationLog, options)},
        {"notemsg", Scaled(ChainYear::kTextMessages, options)},
    };
    for (const auto &size : sizes)
        EXPECT_EQ(s_db->Value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(size.table))).toInt(),
                  size.rows)
            << size.table;

    // Each reference: the referring table and column, the rows it refers from, the table named.
    const struct {
        const char *table, *column, *where, *named;
    } references[] = {
        {"detail", "receipt", "1", "receipt"},
        {"repayment", "receipt", "1", "receipt"},
        {"repayment", "detail", "1", "detail"},
        {"repayment", "repay", "1", "receipt"},
        {"tessimoroper", "receipt", "receipt<>''", "receipt"},
        {"tessimoroper", "cardid", "1", "tessimorbase"},
        {"item_times", "receipt", "1", "receipt"},
        {"item_times", "card", "1", "tessimorbase"},
        {"review", "treatment_id", "1", "receipt"},
        {"task_work", "task", "1", "task"},
        {"operlog", "obj_id", "obj='receipt'", "receipt"},
        {"operlog", "obj_id", "obj='patient'", "patient"},
        {"operlog", "obj_id", "obj='patlog'", "patlog"},
        {"operlog", "obj_id", "obj='booking'", "booking"},
        {"receipt", "Client", "1", "patient"},
        {"patlog", "patient", "1", "patient"},
        {"booking", "patient", "1", "patient"},
        {"picture", "owner", "1", "patient"},
        {"treatment", "patient", "1", "patient"},
        {"task", "patient", "1", "patient"},
        {"tessimorbase", "patientid", "1", "patient"},
        {"review", "patient", "1", "patient"},
    };
    // Counts referring rows without a partner, so 0 is wanted; a NULL reference counts as missing
    // too, since it equals no id. An empty table would also give 0, which the row counts above
    // would show.
    for (const auto &ref : references) {
        const QString missing = QStringLiteral("SELECT count(*) FROM %1 c WHERE %3 AND NOT EXISTS "
                                               "(SELECT 1 FROM %4 n WHERE n.id=c.%2)")
                                    .arg(QLatin1String(ref.table), QLatin1String(ref.column),
                                         QLatin1String(ref.where), QLatin1String(ref.named));
        EXPECT_EQ(s_db->Value(missing).toInt(), 0) << ref.table << '.' << ref.column << ' ' << ref.where;
    }

    // The days stay the year's (the visits' three years), however many rows they hold.
    const QString last = options.lastDay.toString(Qt::ISODate);
    // daysBack does not count the last day itself: 364 back makes 365 days, and 1094 back makes 3
    // * 365 = 1095.
    const struct {
        const char *column, *table;
        int daysBack;
    } spans[] = {
        {"date", "operlog", 364},
        {"Date", "notemsg", 364},
        {"start_patient", "patlog", 1094},
    };
    for (const auto &span : spans) {
        // Two flags, both wanted as 1: the earliest day is not before the span, and the latest is
        // exactly the last day. The first arg call fills %1 to %3, the second %4.
        const QStringList row = s_db->Rows(QStringLiteral("SELECT DATE(min(%1))>=DATE'%3' - INTERVAL %4 DAY, "
                                                          "DATE(max(%1))=DATE'%3' FROM %2")
                                               .arg(QLatin1String(span.column), QLatin1String(span.table), last)
                                               .arg(span.daysBack))
                                    .value(0);
        EXPECT_EQ(row, QStringList({QStringLiteral("1"), QStringLiteral("1")})) << span.table;
    }
}

// Fifty branches share factors with the receipts' kinds and the doctors' count: each branch,
// the head office's own '' among them, still gets every kind and every doctor, and a
// patient's receipts, lines and visits stay in his branch.
TEST_F(ChainYearTest, EveryBranchHoldsEveryKindOfReceiptAtFiftyBranches)
{
    DropTables();
    ChainYear::Options options = Small();
    options.divisor = 10;
    options.patients = 20000;
    // The empty name plus B1 to B49 makes 50, the number the queries below expect.
    options.branches = {QString()};
    for (int i = 1; i < 50; ++i)
        options.branches << QStringLiteral("B%1").arg(i);
    ASSERT_TRUE(ChainYear::Fill(*s_db, kParts | ChainYear::Patients | ChainYear::Visits, options));

    // doctors is the least number of different Server values a branch must show for that kind.
    const struct {
        const char *kind, *where;
        int doctors;
    } kinds[] = {
        {"unpaid", "ispayed=0", 1},
        {"voided", "iscancel=1 AND id LIKE 'R%'", 1},
        {"refund of the patient's receipt", "type=3 AND EXISTS (SELECT 1 FROM receipt o WHERE o.id=receipt.original "
                                            "AND o.Client=receipt.Client)", 1},
        {"paid, every doctor", "ispayed=1 AND iscancel=0", 40},
    };
    for (const auto &kind : kinds) {
        // The inner query keeps a branch only if it reaches that number, and the outer one counts
        // the branches kept. The arg calls run in turn, so a condition must not hold a % before a
        // digit; the one in 'R%' is followed by a quote.
        const QString branches = QStringLiteral("SELECT count(*) FROM (SELECT section FROM receipt WHERE %1 "
                                                "GROUP BY section HAVING count(DISTINCT Server)>=%2) t")
                                     .arg(QLatin1String(kind.where))
                                     .arg(kind.doctors);
        EXPECT_EQ(s_db->Value(branches).toInt(), 50) << kind.kind;
    }
    // The empty section is already one of the fifty groups above; here it must hold at least ten
    // unpaid receipts, not just one.
    EXPECT_GE(s_db->Value(QStringLiteral("SELECT count(*) FROM receipt WHERE section='' AND ispayed=0")).toInt(), 10)
        << "the desk's own section";

    // Each query joins a row to the one it belongs to and counts the pairs whose sections differ,
    // so 0 is wanted. The inner join compares existing pairs only.
    const char *const strays[] = {
        "SELECT count(*) FROM detail d JOIN receipt r ON r.id=d.receipt WHERE d.section<>r.section",
        "SELECT count(*) FROM repayment y JOIN receipt r ON r.id=y.receipt WHERE y.section<>r.section",
        "SELECT count(*) FROM receipt r JOIN patient p ON p.id=r.Client WHERE p.section<>r.section",
        "SELECT count(*) FROM patlog g JOIN patient p ON p.id=g.patient WHERE p.section<>g.section",
    };
    for (const char *stray : strays)
        EXPECT_EQ(s_db->Value(QString::fromUtf8(stray)), QStringLiteral("0")) << stray;
}

} // namespace
