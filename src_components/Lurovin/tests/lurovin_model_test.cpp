// The chart's records: pushing, marking, resetting, cloning, and the rule
// deciding whether a block may start at a time in a row.
#include "lurovintestaccess.h"

#include <gtest/gtest.h>

namespace {

// Gives the chart two rows, a recording owner and an in-memory loader, then checks what its
// records hold after each call. Drawing comes first in these tests, because the draw is what makes
// the chart ask the loader for days, and imports and dated schedules count only after that. Items
// are then pushed in and read back through the shared list, while private state such as the loaded
// range, the tabs and the validity rule is reached through LurovinTestAccess. The validity test
// builds its own chart and loader, since it needs schedules of every type.
class ChartModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart.resize(900, 400);
        chart.SetOwner(&owner);
        chart.SetProperties(LUROVIN_SHOW_TIME);
        chart.InsertRow(QStringLiteral("张医生"), QStringLiteral("D1"), false);
        // The last argument blocks the row by default, so a time in D2 is valid only where an
        // available schedule frees it.
        chart.InsertRow(QStringLiteral("李医生"), QStringLiteral("D2"), true);
        chart.SetCallbackFunc(loader.Func());
        chart.Goto(QDate(2012, 5, 7));
    }
    // Every block lasts an hour, because the end is the begin text with "09:" turned into "10:";
    // "2012-05-07 09:30" ends at 10:30. A begin in another hour would be left unchanged and give a
    // block of no length.
    void Import(const char *id, const char *begin, const char *title = "t", const char *patient = "P1")
    {
        chart.ImportItem(QString::fromLatin1(id), QStringLiteral("D1"), QString::fromLatin1(patient),
                         QString::fromLatin1(title), QString(), QString::fromLatin1(begin),
                         QString::fromLatin1(begin).replace(QStringLiteral("09:"), QStringLiteral("10:")),
                         QString(), 0);
    }

    CLurovin chart;
    FakeOwner owner;
    FakeLoader loader;
};

TEST_F(ChartModel, ImportIsIgnoredUntilDaysAreLoadedThenKeepsOneItemPerId)
{
    // Nothing has been drawn yet, so no day is loaded and the item has nowhere to go.
    Import("A", "2012-05-07 09:00");
    EXPECT_TRUE(chart.GetItems()->isEmpty());

    RenderChart(chart);
    ASSERT_EQ(LurovinTestAccess::LoadedFrom(chart), QStringLiteral("2012-05-07"));
    Import("A", "2012-05-07 09:00");
    // The same id again replaces the first record instead of adding a second one, so the title and
    // the begin below are those of this call.
    Import("A", "2012-05-07 09:30", "second");
    Import("B", "2013-01-01 09:00"); // not a loaded day
    ASSERT_EQ(chart.GetItems()->size(), 1);
    EXPECT_EQ(chart.GetItems()->first()->title, QStringLiteral("second"));
    EXPECT_EQ(chart.GetItems()->first()->begin, Dt("2012-05-07 09:30"));
}

TEST_F(ChartModel, PatientVisitMarksEveryItemOfThatDayOnly)
{
    RenderChart(chart);
    Import("A", "2012-05-07 09:00");
    Import("B", "2012-05-07 09:30");
    Import("C", "2012-05-08 09:00");
    // Each of the last two items differs from A in one respect: C has the patient but lies a day
    // later, and D lies on the day but belongs to another patient.
    Import("D", "2012-05-07 09:40", "t", "P2");
    chart.SetPatVisited(QStringLiteral("P1"), QStringLiteral("2012-05-07"));
    QStringList arrived;
    for (const BookingItemPtr &item : *chart.GetItems())
        if (item->flags & ITEM_ARRIVED)
            arrived << item->id;
    EXPECT_EQ(arrived, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(ChartModel, CloneSharesScheduleRecordsThatOutliveTheSource)
{
    chart.AddTab(QStringLiteral("k"), QStringLiteral("洁牙"), 0x00ff00, 30);
    chart.AddSchedule(QStringLiteral("S1"), SCHEDULE_WEEKLY, 2, false, QString(), QStringLiteral("12:00"),
                      QStringLiteral("13:00"));
    auto clone = std::make_unique<CLurovin>();
    clone->resize(900, 400);
    // The view is chosen before InitChart, which then lays out the week of the given day; from
    // here a row index stands for a day: 0 is Monday the 7th, 1 Tuesday, 2 Wednesday.
    clone->SetProperties(LUROVIN_WEEK_VIEW);
    clone->Clone(&chart);
    clone->InitChart(QStringLiteral("D1"), QStringLiteral("张医生"), false, QDate(2012, 5, 7));
    RenderChart(*clone);
    clone->ImportItem(QStringLiteral("X"), QStringLiteral("D1"), QString(), QString(), QString(),
                      QStringLiteral("2012-05-08 09:00"), QStringLiteral("2012-05-08 09:30"), QString(), 0);
    ASSERT_EQ(clone->GetItems()->size(), 1);

    // A reset asked of the clone leaves the schedules and tabs it took over, so both counts stay
    // at 1; the items are its own and do go with the next reset.
    clone->ResetContent(LUROVIN_RESET_SCHEDULES | LUROVIN_RESET_TABS);
    EXPECT_EQ(LurovinTestAccess::ScheduleCount(*clone), 1);
    EXPECT_EQ(LurovinTestAccess::Tabs(*clone).size(), 1);
    clone->ResetContent(LUROVIN_RESET_ITEMS);
    EXPECT_TRUE(clone->GetItems()->isEmpty());

    // A Monday lunch stays blocked in the clone whatever becomes of the source.
    chart.ResetContent(LUROVIN_RESET_SCHEDULES);
    EXPECT_FALSE(LurovinTestAccess::IsDTValid(*clone, Dt("2012-05-07 12:30"), 0));
    // Weekday 3 is Tuesday, so this would block 08:30 on the 8th if the clone still followed the
    // source's list. It took the list as it was when cloned, and that time stays valid.
    chart.AddSchedule(QStringLiteral("S2"), SCHEDULE_WEEKLY, 3, false, QString(), QStringLiteral("8:00"),
                      QStringLiteral("9:00"));
    EXPECT_TRUE(LurovinTestAccess::IsDTValid(*clone, Dt("2012-05-08 08:30"), 1));
    {
        // The inner scope destroys the source before the clone is asked and drawn. Both uses need
        // the schedule S3, so the clone has to share ownership of the record and not merely point
        // at it.
        CLurovin source;
        source.AddSchedule(QStringLiteral("S3"), SCHEDULE_WEEKLY, 4, false, QString(), QStringLiteral("8:00"),
                           QStringLiteral("9:00"));
        clone->Clone(&source);
    }
    EXPECT_FALSE(LurovinTestAccess::IsDTValid(*clone, Dt("2012-05-09 08:30"), 2));
    EXPECT_FALSE(RenderChart(*clone).isNull());
}

TEST_F(ChartModel, ProposalGivenTheIdOfAnImportedItemIsDropped)
{
    chart.show();
    // The first paint loads the days, without which the import on the next line would be ignored.
    PaintNow(chart);
    Import("A", "2012-05-07 09:00");
    // The owner writes through the notice into the proposed item itself. Its reply stays 0, which
    // would normally keep a proposal, so it is the duplicate id alone that makes the chart drop
    // it.
    owner.onNotify = [](const LUROVIN_NOTIFY &n) {
        if (n.code == LUROVIN_NEW_ITEM)
            n.item->id = QStringLiteral("A");
    };
    PaintNow(chart);
    const int y = LurovinTestAccess::FixedRow(chart) + 15;
    // 11:00 in the first row is clear of A, which ends at 10:00, so the double click proposes an
    // item instead of opening one.
    const int x = LurovinTestAccess::GetX(chart, Dt("2012-05-07 11:00"));
    SendMouse(chart, QEvent::MouseButtonDblClick, QPoint(x, y));
    EXPECT_EQ(owner.codes, std::vector<int>{LUROVIN_NEW_ITEM});
    ASSERT_EQ(chart.GetItems()->size(), 1);
    EXPECT_EQ(chart.GetItems()->first()->begin, Dt("2012-05-07 09:00"));
}

// The cases pin a row's dated schedule over its weekly one, its weekly one over the general weekly
// one, and its dated one over the general dated one. Where no schedule matches, the row's own
// default decides.
TEST(ChartValidity, ScheduleTypesTakePrecedenceInOrder)
{
    CLurovin chart;
    chart.InsertRow(QStringLiteral("free"), QStringLiteral("D1"), false);
    chart.InsertRow(QStringLiteral("blocked"), QStringLiteral("D2"), true);
    FakeLoader loader;
    auto dated = [](const char *id, int type, const char *row, bool available, const char *b, const char *e) {
        _SCHEDULE s;
        s.id = QString::fromLatin1(id);
        s.type = type;
        s.rowId = QString::fromLatin1(row);
        s.available = available;
        s.begin = Dt(b);
        s.end = Dt(e);
        return s;
    };
    // Monday 2012-05-07 (weekday 2).
    chart.AddSchedule("W1", SCHEDULE_WEEKLY, 2, false, {}, "08:00", "12:00");
    chart.AddSchedule("R1", SCHEDULE_ROW_WEEKLY, 2, true, "D1", "09:00", "10:00");
    chart.AddSchedule("R2", SCHEDULE_ROW_WEEKLY, 2, true, "D2", "14:00", "15:00");
    // Were weekday 9 to match, this would free D2 from 07:00 to 17:00; the 07:30 case lies outside
    // every other schedule of that row and so shows that it does not.
    chart.AddSchedule("BAD", SCHEDULE_ROW_WEEKLY, 9, true, "D2", "07:00", "17:00");
    loader.dated = {dated("T2", SCHEDULE_DATED, "", false, "2012-05-07 15:00", "2012-05-07 16:00"),
                    dated("T4", SCHEDULE_ROW_DATED, "D1", false, "2012-05-07 09:30", "2012-05-07 10:00"),
                    dated("T4b", SCHEDULE_ROW_DATED, "D2", true, "2012-05-07 15:30", "2012-05-07 16:00")};
    chart.SetCallbackFunc(loader.Func());
    chart.resize(900, 300);
    chart.Goto(QDate(2012, 5, 7));
    // Dated schedules reach the chart only through the loader, so without this draw the cases
    // resting on T2, T4 and T4b would see only the weekly ones.
    RenderChart(chart);

    const struct {
        const char *at;
        int row;
        bool valid;
    } cases[] = {
        {"2012-05-07 09:45", 0, false}, // type 4 blocks inside the row's available type 3
        {"2012-05-07 09:15", 0, true},  // type 3 frees inside type 1
        {"2012-05-07 08:30", 0, false}, // type 1
        {"2012-05-07 15:10", 0, false}, // type 2
        {"2012-05-07 13:00", 0, true},
        {"2012-05-08 08:30", 0, true},  // type 1 is Mondays only
        {"2012-05-07 13:00", 1, false}, // blocked row
        {"2012-05-07 14:30", 1, true},  // ... free inside its available type 3
        {"2012-05-07 15:45", 1, true},  // ... and type 4, over type 2
        {"2012-05-07 07:30", 1, false}, // a weekday outside 1-7 matches nothing
    };
    for (const auto &c : cases)
        EXPECT_EQ(LurovinTestAccess::IsDTValid(chart, Dt(c.at), c.row), c.valid) << c.at << " row " << c.row;
}

} // namespace
