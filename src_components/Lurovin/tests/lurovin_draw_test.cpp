// Painting: lanes and row heights, the header, blocked time, the tooltip
// text, one-day mode, and the screenshots of a clinic day and week.
#include "lurovintestaccess.h"

#include <gtest/gtest.h>

namespace {

// Renders charts to images and checks them through block rectangles, row heights and pixel
// colours. Tests of the shared fixture have two open rows, D1 and D2, and a blocked one, D3. They
// fill the fake loader after the chart has been given its function, which works because the blocks
// are fetched when the chart is rendered. The pixel counter includes the right and bottom edges of
// its area. Shading and text are judged by how many pixels match a colour test, since their exact
// shapes are not fixed. The last two tests also save a screenshot.
int CountPixels(const QImage &image, const QRect &area, const std::function<bool(QColor)> &match)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

class ChartDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart.resize(1000, 420);
        chart.SetProperties(LUROVIN_SHOW_TIME | LUROVIN_SHOW_TITLE);
        chart.InsertRow(QStringLiteral("张医生"), QStringLiteral("D1"), false);
        chart.InsertRow(QStringLiteral("李医生"), QStringLiteral("D2"), false);
        chart.InsertRow(QStringLiteral("王医生"), QStringLiteral("D3"), true);
        chart.SetCallbackFunc(loader.Func());
        chart.Goto(QDate(2012, 5, 7));
    }
    CLurovin chart;
    FakeLoader loader;
};

TEST_F(ChartDrawing, OverlapsStackInLanesAndTouchingBlocksShareOne)
{
    // A and B overlap by half an hour, while C and D only touch at 10:00. E lasts one minute, to
    // test the smallest width.
    loader.items = {Item("A", "D1", "2012-05-07 09:00", "2012-05-07 10:00"),
                    Item("B", "D1", "2012-05-07 09:30", "2012-05-07 10:30"),
                    Item("C", "D2", "2012-05-07 09:00", "2012-05-07 10:00"),
                    Item("D", "D2", "2012-05-07 10:00", "2012-05-07 11:00"),
                    Item("E", "D2", "2012-05-07 12:00", "2012-05-07 12:01"),
                    // Out of time order: a gap between two earlier blocks is still free.
                    Item("G", "D3", "2012-05-07 10:00", "2012-05-07 11:00"),
                    Item("H", "D3", "2012-05-07 08:00", "2012-05-07 09:00"),
                    Item("I", "D3", "2012-05-07 09:00", "2012-05-07 10:00"),
                    Item("J", "D3", "2012-05-07 10:15", "2012-05-07 10:45")};
    RenderChart(chart);
    // A row is 28 pixels for each lane plus 3: 31 for one lane, 59 for two and 87 for three.
    EXPECT_EQ(LurovinTestAccess::RowHeight(chart, 0), 59);
    EXPECT_EQ(LurovinTestAccess::RowHeight(chart, 1), 31);
    EXPECT_EQ(LurovinTestAccess::RowHeight(chart, 2), 59);
    const BookingItemList &items = *chart.GetItems();
    EXPECT_EQ(items[1]->rect.top() - items[0]->rect.top(), 28);
    EXPECT_EQ(items[4]->rect.width(), 5);
    EXPECT_EQ(items[6]->rect.top(), items[5]->rect.top());
    EXPECT_EQ(items[7]->rect.top(), items[5]->rect.top());
    EXPECT_EQ(items[8]->rect.top() - items[5]->rect.top(), 28);

    // F runs from 09:45 to 10:15, across the end of A and inside B, so at 09:45 all three are
    // active and a third lane is needed.
    chart.ImportItem("F", "D1", {}, "F", {}, "2012-05-07 09:45", "2012-05-07 10:15", {}, 0);
    RenderChart(chart);
    EXPECT_EQ(LurovinTestAccess::RowHeight(chart, 0), 87);
}

TEST_F(ChartDrawing, HeaderHoldsTheLinksAndTabsOfAnySize)
{
    RenderChart(chart);
    EXPECT_GE(LurovinTestAccess::FixedRow(chart), 67);
    EXPECT_GE(LurovinTestAccess::FixedColumn(chart), 106);
    chart.AddTab("a", "甲", 0xff0000, 0);
    chart.AddTab("b", "乙", 0x00ff00, -5);
    RenderChart(chart);
    // Zero and negative minutes must still leave a swatch wide enough to grab, as it is the drag
    // handle.
    for (const _TAB &tab : LurovinTestAccess::Tabs(chart))
        EXPECT_EQ(tab.rect.width(), 10);
}

TEST_F(ChartDrawing, BlockedRowIsFreeOnlyWhereItsScheduleMakesItAvailable)
{
    // Weekday 2 is Monday, and 7 May 2012 is one. The entry makes only 09:00 to 12:00 of that day
    // available in the blocked row D3.
    chart.AddSchedule("R", SCHEDULE_ROW_WEEKLY, 2, true, "D3", "09:00", "12:00");
    const QImage image = RenderChart(chart);
    // Two rows of 31 pixels lie above the third, hence 62. This holds only while no row has a
    // second lane.
    QRect row(0, LurovinTestAccess::FixedRow(chart) + 62, 1, 25); // the third row
    // The plain row colour is taken from the name column, just left of the time area.
    const QColor rowColour = image.pixelColor(LurovinTestAccess::FixedColumn(chart) - 3, row.top() + 2);
    auto around = [&](const char *at) {
        const int x = LurovinTestAccess::GetX(chart, Dt(at));
        return QRect(x - 3, row.top() + 5, 6, 15);
    };
    auto changed = [&](QColor c) { return c != rowColour; };
    EXPECT_EQ(CountPixels(image, around("2012-05-07 10:15"), changed), 0);
    // The patch has 6 * 15 = 90 pixels. Asking for more than 20 changed ones accepts shading that
    // does not fill it.
    EXPECT_GT(CountPixels(image, around("2012-05-07 13:15"), changed), 20);
    // Tuesday has no available time in this row, so it is shaded even in the morning.
    EXPECT_GT(CountPixels(image, around("2012-05-08 07:45"), changed), 20);
    // The rows above stay unshaded.
    QRect first = around("2012-05-07 13:15").translated(0, -62);
    // The patch is compared with its own corner pixel, so the check is that it has one even
    // colour, whichever that is.
    EXPECT_EQ(CountPixels(image, first, [&](QColor c) { return c != image.pixelColor(first.topLeft()); }), 0);
}

TEST_F(ChartDrawing, TooltipWithEveryPartCutsALongNote)
{
    chart.SetProperties(LUROVIN_SHOW_TITLE | LUROVIN_SHOW_DATE | LUROVIN_SHOW_TIME | LUROVIN_SHOW_NOTE);
    auto item = std::make_shared<_BOOKING_ITEM>(Item("A", "D1", "2012-05-07 09:00", "2012-05-07 10:00"));
    item->title = QStringLiteral("张三");
    item->note = QString(300, QLatin1Char('n'));
    LurovinTestAccess::SetCurrent(chart, item);
    const QString text = LurovinTestAccess::Tooltip(chart);
    EXPECT_TRUE(text.startsWith(QStringLiteral("2012-05-07 09:00--10:00 张三 n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("...")));
    // The date, times, title and their spaces take 27 characters, so at most 100 remain for the
    // note and its dots.
    EXPECT_LE(text.size(), 127);
    item->note = QStringLiteral("short");
    EXPECT_TRUE(LurovinTestAccess::Tooltip(chart).endsWith(QStringLiteral("张三 short")));
}

TEST_F(ChartDrawing, OneDayEndsAtTheEndHour)
{
    chart.SetProperties(LUROVIN_ONE_DAY);
    QImage image = RenderChart(chart);
    const int x17 = LurovinTestAccess::GetX(chart, Dt("2012-05-07 17:00"));
    // There must be room to the right of 17:00, or the second sample would fall outside the image.
    ASSERT_LT(x17 + 30, image.width());
    const int y = LurovinTestAccess::FixedRow(chart) + 15;
    EXPECT_EQ(image.pixelColor(x17 - 5, y), QColor(245, 245, 255));
    // Beyond the end hour the background is plain white: the next day does not follow on as it
    // does without the one-day flag.
    EXPECT_EQ(image.pixelColor(x17 + 20, y), QColor(Qt::white));
}

TEST(ChartWeekDrawing, TodaysRowNameIsRedAndTheScreenshotsShowAClinic)
{
    // The red name depends on the current date, so the blocks, the schedule and the expected row
    // are all derived from today.
    const QDate today = QDate::currentDate();
    CLurovin week;
    week.resize(1000, 380);
    week.SetProperties(LUROVIN_WEEK_VIEW | LUROVIN_SHOW_TIME);
    FakeLoader loader;
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd "));
    for (int i = 0; i < 3; ++i) {
        _BOOKING_ITEM item = Item("W", "D1", "2000-01-01 09:00", "2000-01-01 10:00");
        item.id += QString::number(i);
        item.begin = CLurovin::ParseDateTime(day + QStringLiteral("%1:00").arg(8 + i));
        ASSERT_TRUE(item.begin.isValid());
        // Blocks start an hour apart and last 80 minutes, so each overlaps the next by 20 minutes.
        item.end = item.begin.addSecs(80 * 60);
        item.title = QStringLiteral("患者%1").arg(i);
        loader.items.push_back(item);
    }
    week.SetCallbackFunc(loader.Func());
    // Qt counts Monday as 1 and Sunday as 7, while the schedule counts Sunday as 1. The remainder
    // converts them: Monday becomes 2 and Sunday 7 % 7 + 1 = 1.
    week.AddSchedule("L", SCHEDULE_WEEKLY, today.dayOfWeek() % 7 + 1, false, {}, "12:00", "13:30");
    week.InitChart(QStringLiteral("D1"), QStringLiteral("张医生"), false, today);
    QImage image = RenderChart(week);
    image = RenderChart(week);
    const int column = LurovinTestAccess::FixedColumn(week);
    auto red = [](QColor c) { return c.red() > 200 && c.green() < 140 && c.blue() < 140; };
    // The week starts on Monday here because the flag to start from the given day is not set.
    const int todayRow = (today.dayOfWeek() - 1);
    int y = LurovinTestAccess::FixedRow(week);
    for (int r = 0; r < 7; ++r) {
        // Rows differ in height when blocks overlap, so each row's top is found by adding up the
        // heights above it.
        const int h = LurovinTestAccess::RowHeight(week, r);
        const int reds = CountPixels(image, QRect(0, y, column - 3, h), red);
        if (r == todayRow)
            EXPECT_GT(reds, 10);
        else
            EXPECT_EQ(reds, 0) << "row " << r;
        y += h;
    }
    week.grab().save(QStringLiteral(Q8_BIN_DIR "/../lurovin-week.png"));
}

TEST(ChartDayScreenshot, ClinicDay)
{
    CLurovin chart;
    chart.resize(1200, 420);
    chart.SetProperties(LUROVIN_SHOW_TIME | LUROVIN_MINOR_LINES);
    const char *names[] = {"张医生", "李医生", "王医生", "赵医生", "陈医生"};
    for (int i = 0; i < 5; ++i)
        chart.InsertRow(QString::fromUtf8(names[i]), QStringLiteral("D%1").arg(i), i == 4);
    chart.AddTab("1", "初诊", 0x80c0ff, 30);
    chart.AddTab("2", "复诊", 0x80ff80, 20);
    chart.AddTab("3", "洁牙", 0xffc080, 45);
    chart.AddTab("4", "种植", 0xc080ff, 90);
    chart.AddSchedule("L", SCHEDULE_WEEKLY, 2, false, {}, "12:00", "13:00");
    chart.AddSchedule("A", SCHEDULE_ROW_WEEKLY, 2, true, "D4", "14:00", "17:00");
    FakeLoader loader;
    const char *kinds[] = {"1;", "2;", "3;", "4;", ""};
    int n = 0;
    // The fifth row, D4, gets no blocks, so its shading and its free time from 14:00 to 17:00 stay
    // in plain view.
    for (int doc = 0; doc < 4; ++doc) {
        for (int slot = 0; slot < 6; ++slot) {
            _BOOKING_ITEM item = Item("I", "D", "2012-05-07 08:00", "2012-05-07 08:40", kinds[(doc + slot) % 5]);
            item.id = QStringLiteral("I%1").arg(n++);
            item.rowId = QStringLiteral("D%1").arg(doc);
            item.begin = Dt("2012-05-07 07:30").addSecs((slot * 80 + doc * 15) * 60);
            // Lengths repeat as 40, 65 and 90 minutes while starts are 80 apart. Only the 90
            // minute block in slot 2 runs into the next one: in the first row it ends at 11:40 and
            // slot 3 starts at 11:30.
            item.end = item.begin.addSecs((40 + 25 * (slot % 3)) * 60);
            item.title = QStringLiteral("患者%1").arg(n);
            item.flags = (slot % 3 == 0 ? ITEM_CONFIRMED : 0) | (slot == 2 ? ITEM_ARRIVED | ITEM_MARKED : 0);
            loader.items.push_back(item);
        }
    }
    chart.SetCallbackFunc(loader.Func());
    chart.Goto(QDate(2012, 5, 7));
    RenderChart(chart);
    QImage image = RenderChart(chart);
    // That ten minute overlap needs a second lane, so the row must be taller than the 31 pixels of
    // a single one.
    EXPECT_GT(LurovinTestAccess::RowHeight(chart, 0), 31);
    chart.grab().save(QStringLiteral(Q8_BIN_DIR "/../lurovin-day.png"));
}

} // namespace
