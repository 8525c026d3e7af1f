// The pieces every report builds its statements from, against rows on the
// server: the end day counts whole, the ticked doctors (quotes and all) and
// the axis and colours of the charts.
#include "reportconditions.h"
#include "reportfixture.h"

using ReportConditionTest = ReportTest;

namespace {

// The range bounds of the date tests. Both days are meant to be inside the range, so the cases
// below sit one second or one day around them.
const QDate kConditionMay1(2015, 5, 1);
const QDate kConditionMay14(2015, 5, 14);

} // namespace

// DateRange takes the form of the stored text as its last argument: 2 for dates with dashes, 1 for
// eight digits. The column is compared as text, so the end bound carries a closing brace, which
// sorts after a space. '2015-05-14 23:59:59' therefore stays below '2015-05-14}', while
// '2015-05-15' is already greater at its last digit.
TEST_F(ReportConditionTest, TheWholeEndDayCountsAndTheNextDayDoesNot)
{
    EXPECT_EQ(ReportConditions::DateRange(QStringLiteral("begin"), kConditionMay1, kConditionMay14, 2),
              QStringLiteral("begin>='2015-05-01' and begin<'2015-05-14}'"));
    EXPECT_EQ(ReportConditions::DateRange(QStringLiteral("begin"), kConditionMay1, kConditionMay14, 1),
              QStringLiteral("begin>='20150501' and begin<'20150514}'"));

    // The edges on both sides, plus a visit stored as a bare day without a time, which must count
    // as well.
    const struct {
        const char *stored;
        bool in;
    } cases[] = {
        {"2015-04-30 23:59:59", false}, {"2015-05-01 00:00:00", true}, {"2015-05-14", true},
        {"2015-05-14 23:59:59", true},  {"2015-05-15 00:00:00", false},
    };
    for (const auto &c : cases)
        AddVisit(QStringLiteral("a1"), QString::fromLatin1(c.stored), 1);
    const QString where = ReportConditions::DateRange(QStringLiteral("start_patient"), kConditionMay1, kConditionMay14, 2);
    const QList<QStringList> rows = db.Rows(QStringLiteral("SELECT start_patient FROM patlog WHERE %1").arg(where));
    QStringList found;
    for (const QStringList &row : rows)
        found << row.value(0);
    for (const auto &c : cases)
        EXPECT_EQ(found.contains(QString::fromLatin1(c.stored)), c.in) << c.stored;

    // Only this row gets the compact form. The others keep their dashes, and a dash sorts before
    // '0', so '2015-05-14 23:59:59' falls below '20150501' and the count is exactly 1.
    ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patlog SET start_patient='20150514' WHERE start_patient='2015-05-14'")));
    const QString compact = ReportConditions::DateRange(QStringLiteral("start_patient"), kConditionMay1, kConditionMay14, 1);
    EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM patlog WHERE %1").arg(compact)), QStringLiteral("1"));
}

TEST_F(ReportConditionTest, OnlyTheTickedDoctorsUnlessAllAreTicked)
{
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 1);
    AddVisit(QStringLiteral("b'2"), QStringLiteral("2015-05-02 09:00:00"), 1);
    AddVisit(QStringLiteral("c3"), QStringLiteral("2015-05-02 09:00:00"), 1);
    // A visit without a doctor: it is counted only when all doctors are taken, which makes the
    // last case 4 instead of 3.
    AddVisit(QString(), QStringLiteral("2015-05-02 09:00:00"), 1);
    // An empty list without "all" must give a valid condition that matches nothing, not even the
    // visit with the empty doctor.
    const struct {
        bool all;
        QStringList ticked;
        const char *counted;
    } cases[] = {
        {false, {QStringLiteral("a1"), QStringLiteral("b'2")}, "2"},
        {false, {QStringLiteral("c3")}, "1"},
        {false, {}, "0"},
        {true, {}, "4"},
    };
    for (const auto &c : cases) {
        const QString where = ReportConditions::Doctors(QStringLiteral("doctor"), c.all, c.ticked);
        EXPECT_EQ(db.Value(QStringLiteral("SELECT count(*) FROM patlog WHERE %1").arg(where)), QLatin1String(c.counted))
            << where.toStdString();
    }
    // With "all" set the list is ignored, so the condition stays true for ids that nobody ticked.
    EXPECT_EQ(ReportConditions::Doctors(QStringLiteral("doctor"), true, {QStringLiteral("a1")}), QStringLiteral("1=1"));
}

// Maxima of 0, 5 and 90 share the same scale up to 110 in steps of 10, so an empty chart still has
// an axis. At 500 the scale grows to 560 in steps of 55.
TEST(ReportChart, TickRangeAndSeriesColours)
{
    const struct {
        int max, low, high, step;
    } cases[] = {{90, 0, 110, 10}, {500, 0, 560, 55}, {5, 0, 110, 10}, {0, 0, 110, 10}};
    for (const auto &c : cases) {
        CGraph chart;
        CBaseView::SetTickRange(&chart, c.max);
        // Values no case expects, so a limit that was never written shows up as a failure.
        int low = -1, high = -1, step = -1;
        chart.GetTickLimits(&low, &high, &step);
        EXPECT_EQ(std::tuple(low, high, step), std::tuple(c.low, c.high, c.step)) << c.max;
    }
    EXPECT_EQ(CBaseView::GetSeriesColor(0), QColor(255, 0, 0));
    // The colours start over: the series at index 13 looks like the one at index 0.
    EXPECT_EQ(CBaseView::GetSeriesColor(13), CBaseView::GetSeriesColor(0));
    EXPECT_EQ(CBaseView::GetSeriesColor(4), QColor(255, 153, 51));
}
