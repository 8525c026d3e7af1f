// The visit reports over rows each test writes: first and return visits per
// doctor, day and month, and visits per hour with their total row.
#include "reportfixture.h"
#include "reportpatlog.h"
#include "reportpatlogtime.h"

#include "gridctrl.h"

using VisitReportTest = ReportTest;

namespace {

// Both ends belong to the range: a visit at 23:59:59 on 14 May is counted, one on 15 May is not.
const QDate kVisitMay1(2015, 5, 1);
const QDate kVisitMay14(2015, 5, 14);

// The texts are decoded as UTF-8 because the expected cells hold Chinese names, and they keep
// their order, so the result can be compared cell by cell with a row from DataRows.
QStringList Row(std::initializer_list<const char *> texts)
{
    QStringList row;
    for (const char *text : texts)
        row << QString::fromUtf8(text);
    return row;
}

} // namespace

// The cells after the name are all visits, first visits, return visits and the share of first
// visits: a1 has 1 first visit of 3, hence 33%, and c3 has 0 of 2, hence 0%. Of the x9 visit and
// the one without a doctor only one is expected in the rows, as 未指定医生 counts 1 and not 2.
TEST_F(VisitReportTest, FirstAndReturnVisitsByDoctor)
{
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 1);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-03 09:00:00"), 0);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-03 10:00:00"), 0);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-15 10:00:00"), 1);   // after the range
    AddVisit(QStringLiteral("c3"), QStringLiteral("2015-05-04 09:00:00"), 0);   // only return visits
    AddVisit(QStringLiteral("c3"), QStringLiteral("2015-05-14 23:59:59"), 0);
    AddVisit(QStringLiteral("x9"), QStringLiteral("2015-05-04 09:00:00"), 1);   // a doctor without a name
    AddVisit(QString(), QStringLiteral("2015-05-05 09:00:00"), 1);              // registered, no doctor yet
    auto view = Open<CReportPatlog>(Filter(kVisitMay1, kVisitMay14, ReportFilter::kByDoctor));
    QList<QStringList> rows = DataRows(*view);
    // Sorting leaves the report's own row order out of this check. QString compares by code unit,
    // which puts 张 before 未 before 王, so the expected rows must be written in that order.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<QStringList>{Row({"张医生", "3", "1", "2", "33%"}), Row({"未指定医生", "1", "1", "0", "100%"}),
                                        Row({"王医生", "2", "0", "2", "0%"})}));
    EXPECT_EQ(view->Grid()->GetItemText(0, 0), QStringLiteral("医生"));
    // The largest count is 3, so 100 matches the percentage column and not the visits.
    EXPECT_EQ(view->GetMaxValue(), 100);

    // Only the ticked doctor.
    auto one = Open<CReportPatlog>(Filter(kVisitMay1, kVisitMay14, ReportFilter::kByDoctor, {QStringLiteral("c3")}));
    EXPECT_EQ(DataRows(*one), (QList<QStringList>{Row({"王医生", "2", "0", "2", "0%"})}));
}

// The range starts and ends inside a month, so January counts only the visit of the 20th, while
// the one at 17:00 on the last day still counts for March. February has no visits but keeps its
// row, with an empty percentage instead of 0%.
TEST_F(VisitReportTest, ByMonthEveryMonthOfTheRangeHasARow)
{
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-01-20 09:00:00"), 1);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-01-10 09:00:00"), 1);   // before the range
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-03-02 09:00:00"), 0);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-03-03 17:00:00"), 1);
    auto view = Open<CReportPatlog>(Filter(QDate(2015, 1, 15), QDate(2015, 3, 3), ReportFilter::kByMonth));
    EXPECT_EQ(DataRows(*view), (QList<QStringList>{Row({"2015年01月", "1", "1", "0", "100%"}),
                                                   Row({"2015年02月", "0", "0", "0", ""}),
                                                   Row({"2015年03月", "2", "1", "1", "50%"})}));
    // Row 0 is the header, so February is row 2. The cell's name holds the month as 2015-02 beside
    // the displayed 2015年02月.
    EXPECT_EQ(view->Grid()->GetCellName(2, 0), QStringLiteral("2015-02"));
    // The report's own chart: the three measures, a group per month.
    EXPECT_EQ(view->Graph()->GetLegendCount(), 3);
    EXPECT_EQ(view->Graph()->GetGroupCount(), 3);
    // Legend 0 is the count of all visits: March has 2, where first and return visits have 1 each.
    EXPECT_EQ(view->Graph()->GetValue(QStringLiteral("2015年03月"), 0), 2);
}

TEST_F(VisitReportTest, HoursFromEightToTwentyFiftyNineCountTheRowsStayForOthers)
{
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-01 08:00:00"), 1);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-01 20:59:00"), 0);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 07:59:00"), 0);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 21:00:00"), 0);
    auto view = Open<CReportPatlogTime>(Filter(kVisitMay1, kVisitMay14, ReportFilter::kByDay));
    const QList<QStringList> rows = DataRows(*view);
    // Two days with visits and the total row. The other twelve days of the range get no row,
    // unlike the empty month in the report by month.
    ASSERT_EQ(rows.size(), 3);
    // The hours 8 to 20 make 13 columns. The first and last are written out in the expected rows,
    // which leaves 11 between them.
    const QString zeros = QStringList(11, QStringLiteral("0")).join(QLatin1Char(','));
    EXPECT_EQ(rows[0].join(QLatin1Char(',')), QStringLiteral("2015-05-01,1,%1,1").arg(zeros));
    // Both visits of 2 May miss the counted hours by a minute or less, at 07:59 and 21:00, so the
    // day shows only zeros and adds nothing to the total.
    EXPECT_EQ(rows[1].join(QLatin1Char(',')), QStringLiteral("2015-05-02,0,%1,0").arg(zeros));
    EXPECT_EQ(rows[2].join(QLatin1Char(',')), QStringLiteral("合计,1,%1,1").arg(zeros));
    // Column 0 holds the day, so hour h stands in column h - 7: 8 in column 1 and 20 in column 13.
    EXPECT_EQ(view->Grid()->GetItemText(0, 1), QStringLiteral("08:00-08:59"));
    EXPECT_EQ(view->Grid()->GetItemText(0, 13), QStringLiteral("20:00-20:59"));
}

TEST_F(VisitReportTest, TheHourChartAndTicksLeaveTheTotalOut)
{
    for (int i = 0; i < 3; ++i)
        AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-03 09:1%1:00").arg(i), 1);
    AddVisit(QStringLiteral("b'2"), QStringLiteral("2015-05-03 09:30:00"), 1);
    auto view = Open<CReportPatlogTime>(Filter(kVisitMay1, kVisitMay14, ReportFilter::kByDoctor));
    // The total row is the last one, and column 2 is 09:00-09:59: 3 visits of a1 and 1 of b'2. The
    // maximum below must stay 3, the largest single doctor's count, and not become 4.
    EXPECT_EQ(view->Grid()->GetItemText(view->Grid()->GetRowCount() - 1, 2), QStringLiteral("4"));
    EXPECT_EQ(view->GetMaxValue(), 3);
    const CGraph *chart = view->Graph();
    EXPECT_EQ(chart->GetGroupCount(), 2);
    // A negative index means that no legend has that name.
    EXPECT_LT(chart->GetLegendIndex(QStringLiteral("合计")), 0);
    EXPECT_EQ(chart->GetLegendCount(), 13);
    EXPECT_EQ(chart->GetValue(QStringLiteral("张医生"), chart->GetLegendIndex(QStringLiteral("09:00-09:59"))), 3);
    int low = 0, high = 0, step = 0;
    chart->GetTickLimits(&low, &high, &step);
    EXPECT_EQ(high, 110);

    CGraph compare;
    view->FillChart(&compare);
    EXPECT_LT(compare.GetLegendIndex(QStringLiteral("合计")), 0);
    // FillChart lays the figures out differently from the view's own chart: 2 legends, matching
    // the two doctors, where the own chart has 13, one per hour.
    EXPECT_EQ(compare.GetLegendCount(), 2);
}

// The hours are counted on the server: a doctor's hour adds up over the days,
// and the doctors stand in the order of their first visit.
TEST_F(VisitReportTest, ADoctorsHourAddsUpOverTheDaysInTheOrderOfFirstVisits)
{
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-03 09:10:00"), 1);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-05 09:50:00"), 0);
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-05 10:00:00"), 0);
    // c3 is written after a1 but came a day earlier, on 2 May against 3 May, so its row must be
    // first.
    AddVisit(QStringLiteral("c3"), QStringLiteral("2015-05-02 20:30:00"), 1);
    AddVisit(QStringLiteral("c3"), QStringLiteral("2015-05-06 07:30:00"), 0);   // before the hours
    auto view = Open<CReportPatlogTime>(Filter(kVisitMay1, kVisitMay14, ReportFilter::kByDoctor));
    const QList<QStringList> rows = DataRows(*view);
    ASSERT_EQ(rows.size(), 3);
    // The first four cells are the name and the hours 8, 9 and 10; cell 13 is the hour 20. The
    // visit at 07:30 appears in none of them.
    EXPECT_EQ(rows[0].mid(0, 4), Row({"王医生", "0", "0", "0"}));
    EXPECT_EQ(rows[0].value(13), QStringLiteral("1"));
    // The 2 joins 09:10 on 3 May with 09:50 on 5 May; the visit at 10:00 falls in the next column.
    EXPECT_EQ(rows[1].mid(0, 4), Row({"张医生", "0", "2", "1"}));
    EXPECT_EQ(rows[2].mid(0, 4), Row({"合计", "0", "2", "1"}));
    EXPECT_EQ(rows[2].value(13), QStringLiteral("1"));
}
