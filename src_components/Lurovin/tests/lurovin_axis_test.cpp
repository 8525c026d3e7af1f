// The time axis: conversions both ways at each zoom step, the night that
// takes no width, scrolling at the range's ends, week rows and the day
// ranges the loader is asked for.
#include "lurovintestaccess.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Tests how the chart maps times to x positions and back, and which days it loads as it scrolls.
// The fixture fixes the header sizes at 100 and 67 pixels, so expected positions can be written as
// plain numbers starting at x 100. Most checks go through LurovinTestAccess, which sets the zoom
// step and scroll position and reads the top-left time. The week and loading tests build their own
// charts, since they need other properties or a loader.
class ChartAxis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart.resize(900, 400);
        chart.SetProperties(0);
        chart.InsertRow(QStringLiteral("张医生"), QStringLiteral("D1"), false);
        chart.Goto(QDate(2012, 5, 7));
        LurovinTestAccess::SetFixed(chart, 100, 67);
    }
    CLurovin chart;
};

TEST_F(ChartAxis, DayStepConvertsTimeAndXBothWaysSkippingTheNight)
{
    ASSERT_EQ(LurovinTestAccess::TopLeft(chart), Dt("2012-05-07 07:00"));
    // One pixel is one minute here and a day is 600 wide: 09:30 is 150 minutes after 07:00, so x
    // is 250. The next day's 08:00 follows the 17:00 end directly, at 100 + 600 + 60. Rows marked
    // false give an x shared by several times, so they are not converted back.
    const struct {
        const char *at;
        int x;
        bool back;
    } cases[] = {
        {"2012-05-07 07:00", 100, true},
        {"2012-05-07 09:30", 250, true},
        {"2012-05-07 17:30", 700, false}, // after the day's end: its end
        {"2012-05-08 08:00", 760, true},
        {"2012-05-06 09:00", 100, false}, // before the top-left
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LurovinTestAccess::GetX(chart, Dt(c.at)), c.x) << c.at;
        if (c.back) {
            EXPECT_EQ(LurovinTestAccess::GetDT(chart, c.x, 0), Dt(c.at)) << c.at;
        }
    }
}

TEST_F(ChartAxis, MonthStepIsFifteenPixelsADay)
{
    LurovinTestAccess::SetStep(chart, 3);
    // 22 pixels are one day of 15 and 7 left over; 7/15 of the 600 minute day is 280 minutes,
    // which added to 07:00 gives 11:40.
    EXPECT_EQ(LurovinTestAccess::GetDT(chart, 122, 0), Dt("2012-05-08 11:40"));
    EXPECT_EQ(LurovinTestAccess::GetX(chart, Dt("2012-05-09 07:00")), 130);
}

TEST_F(ChartAxis, PositionInsideTheNightShowsTheDaysEnd)
{
    chart.show();
    QApplication::processEvents();
    LurovinTestAccess::SetFixed(chart, 100, 67);
    // The position counts calendar minutes, night included: 660 after 07:00 would be 18:00, which
    // is past the day's end.
    LurovinTestAccess::SetHPos(chart, 11 * 60);
    EXPECT_EQ(LurovinTestAccess::TopLeft(chart), Dt("2012-05-07 17:00"));
}

TEST_F(ChartAxis, LineLeftAtTheStartMovesTheStartBackADayOrAMonth)
{
    LurovinTestAccess::HScroll(chart, QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(LurovinTestAccess::TopLeft(chart), Dt("2012-05-06 07:00"));
    // The distance depends on the zoom step: the same action now goes from 6 May to 6 April.
    LurovinTestAccess::SetStep(chart, 3);
    LurovinTestAccess::HScroll(chart, QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(LurovinTestAccess::TopLeft(chart), Dt("2012-04-06 07:00"));
}

// The x of every block is worked out on milliseconds: it must be the
// calendar's at every step, for any hours, on either side of a day's end
// and of the epoch, and with seconds the minutes drop.
TEST_F(ChartAxis, XOnMillisecondsIsTheCalendarsX)
{
    // The ranges cover a usual day with a night, full days without one across 29 February, and a
    // two-hour day before 1970, where epoch milliseconds are negative.
    const struct {
        int begin, end;
        QDate day;
    } charts[] = {{7, 17, QDate(2012, 5, 7)}, {0, 24, QDate(2016, 2, 28)}, {22, 24, QDate(1965, 12, 30)}};
    for (const auto &c : charts) {
        chart.SetBeginEndHour(c.begin, c.end);
        chart.Goto(c.day);
        for (int step = 0; step <= 3; ++step) {
            LurovinTestAccess::SetStep(chart, step);
            for (int h : {0, 30, 11 * 60, 3000}) {
                LurovinTestAccess::SetHPos(chart, h);
                // Starting a day before the top-left also tests times left of the visible area.
                const QDateTime from = LurovinTestAccess::TopLeft(chart).addDays(-1);
                for (qint64 s = 0; s < 40 * 86400; s += 7 * 60 + 13) {
                    // The step of 433 seconds lands on changing minutes and seconds, and the
                    // remainder adds 0 to 996 milliseconds, less than a second.
                    const QDateTime t = from.addMSecs(s * 1000 + s % 997);
                    ASSERT_EQ(LurovinTestAccess::GetX(chart, t), LurovinTestAccess::XByCalendar(chart, t))
                        << c.begin << "-" << c.end << " step " << step << " h " << h << " at "
                        << t.toString(Qt::ISODateWithMs).toStdString();
                }
            }
        }
    }
}

TEST_F(ChartAxis, ZeroHoursStillShowOneHour)
{
    chart.SetBeginEndHour(8, 8);
    chart.Goto(QDate(2012, 5, 7));
    EXPECT_EQ(LurovinTestAccess::GetDT(chart, 130, 0), Dt("2012-05-07 08:30"));
    // With the day held at one hour, 90 pixels are the 60 of the first day and 30 minutes of the
    // next.
    EXPECT_EQ(LurovinTestAccess::GetDT(chart, 190, 0), Dt("2012-05-08 08:30"));
    // Hours out of range still give a usable day: x 130 is 23:30, so the day shown starts at
    // 23:00.
    chart.SetBeginEndHour(30, -5);
    chart.Goto(QDate(2012, 5, 7));
    EXPECT_EQ(LurovinTestAccess::GetDT(chart, 130, 0), Dt("2012-05-07 23:30"));
    EXPECT_NO_FATAL_FAILURE(RenderChart(chart));
}

TEST(ChartWeek, RowsStartOnMondayOrOnTheGivenDay)
{
    for (const bool fromDay : {false, true}) {
        CLurovin chart;
        chart.resize(900, 400);
        chart.SetProperties(LUROVIN_WEEK_VIEW | (fromDay ? LUROVIN_WEEK_FROM_DAY : 0));
        // 13 May 2012 is a Sunday, the last day of a week that starts on Monday, so the two modes
        // give clearly different first rows.
        chart.InitChart(QStringLiteral("D1"), QStringLiteral("张医生"), false, QDate(2012, 5, 13));
        const QList<_ROW> &rows = LurovinTestAccess::Rows(chart);
        ASSERT_EQ(rows.size(), 7);
        EXPECT_EQ(rows.first().id, fromDay ? QStringLiteral("20120513") : QStringLiteral("20120507"));
        EXPECT_EQ(rows.last().id, fromDay ? QStringLiteral("20120519") : QStringLiteral("20120513"));
        if (!fromDay) {
            EXPECT_EQ(rows.first().name, QStringLiteral("2012-05-07 周一"));
        }
        // Only the week view flag was passed in, so the chart itself must have added the one-day
        // flag.
        EXPECT_TRUE(chart.Properties() & LUROVIN_ONE_DAY);
    }
}

TEST(ChartLoading, FailedLoadAsksAgainAndScrollingAsksOnlyForNewDays)
{
    CLurovin chart;
    chart.resize(900, 400);
    chart.show();
    chart.SetProperties(0);
    chart.InsertRow(QStringLiteral("张医生"), QStringLiteral("D1"), false);
    FakeLoader loader;
    loader.result = 0;
    chart.SetCallbackFunc(loader.Func());
    chart.Goto(QDate(2012, 5, 7));
    RenderChart(chart);
    // A failed load must leave the loaded range empty, as that is what makes the next paint ask
    // for the same days again.
    EXPECT_TRUE(LurovinTestAccess::LoadedFrom(chart).isEmpty());
    loader.result = 1;
    loader.ranges.clear();
    PaintNow(chart);
    ASSERT_EQ(loader.ranges.size(), 1u);
    EXPECT_EQ(loader.ranges[0].first, QStringLiteral("2012-05-07"));
    const QString oldTo = LurovinTestAccess::LoadedTo(chart);
    ASSERT_EQ(oldTo, QStringLiteral("2012-05-08")); // 900 pixels hold part of a second day

    loader.ranges.clear();
    LurovinTestAccess::SetHPos(chart, 1440);
    ASSERT_EQ(chart.horizontalScrollBar()->value(), 1440);
    PaintNow(chart);
    ASSERT_EQ(loader.ranges.size(), 1u);
    // The request starts at the last day already loaded, not the day after it, and the loaded
    // range then grows to the new end.
    EXPECT_EQ(loader.ranges[0], std::make_pair(oldTo, QStringLiteral("2012-05-09")));
    EXPECT_EQ(LurovinTestAccess::LoadedTo(chart), QStringLiteral("2012-05-09"));
}

} // namespace
