// Mouse and keys: the notices each gesture sends and what the owner's reply
// does, the working-time question, tab drops and the edit commands.
#include "lurovintestaccess.h"
#include "messagebox.h"
#include "mytracker.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<int>;

// Sends synthetic mouse, wheel and key events to a shown chart and checks the notices that come
// out and the state of the items afterwards. The first paint loads two blocks through the fake
// loader and gives them the rectangles the tests aim at, so a test paints again whenever a change
// has moved blocks it will aim at. The chart reports each gesture to the fake owner, whose reply
// decides whether the change stands. Questions about invalid times go to an answerer that records
// the text and returns the fixture's answer, so no one has to press a button.
class ChartMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            questions << request.text;
            return answer;
        });
        chart.resize(1000, 400);
        chart.SetOwner(&owner);
        chart.SetProperties(LUROVIN_SHOW_TIME);
        chart.InsertRow(QStringLiteral("张医生"), QStringLiteral("D1"), false);
        chart.InsertRow(QStringLiteral("李医生"), QStringLiteral("D2"), false);
        chart.AddTab("k", "洁牙", 0x00ff00, 45);
        // Weekday 2 is Monday, so the shown day has a blocked lunch hour for the tests of the
        // invalid time question.
        chart.AddSchedule("L", SCHEDULE_WEEKLY, 2, false, {}, "12:00", "13:00");
        loader.items = {Item("A", "D1", "2012-05-07 09:00", "2012-05-07 10:00"),
                        Item("B", "D2", "2012-05-07 14:00", "2012-05-07 15:00")};
        chart.SetCallbackFunc(loader.Func());
        chart.Goto(QDate(2012, 5, 7));
        chart.show();
        PaintNow(chart);
    }
    // The answerer captures the fixture, so it must be taken away before the fixture is destroyed.
    void TearDown() override { SetMessageBoxAnswerer(nullptr); }

    BookingItemPtr ItemAt(int i) { return chart.GetItems()->at(i); }
    // Aims 15 pixels below the top of a row, with rows 31 pixels apart: row 1 is at the header
    // height plus 46. This holds only while the rows above have a single lane, since more lanes
    // make a row taller.
    QPoint At(const char *t, int row)
    {
        return QPoint(LurovinTestAccess::GetX(chart, Dt(t)), LurovinTestAccess::FixedRow(chart) + 15 + 31 * row);
    }

    CLurovin chart;
    FakeOwner owner;
    FakeLoader loader;
    QStringList questions;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(ChartMouse, ClickSendsOnlyTheClick)
{
    const QPoint c = ItemAt(0)->rect.center();
    SendMouse(chart, QEvent::MouseButtonPress, c);
    SendMouse(chart, QEvent::MouseButtonRelease, c, Qt::NoButton);
    EXPECT_EQ(owner.codes, Codes{LUROVIN_ITEM_CLICK});
    EXPECT_EQ(owner.lastItem.id, QStringLiteral("A"));
}

TEST_F(ChartMouse, DragAnnouncesTheNewTimesAndAnUndoRestoresThem)
{
    const QPoint c = ItemAt(0)->rect.center();
    // At the closest zoom step a pixel is a minute, so 60 pixels turn 09:00 into 10:00, and 31
    // pixels are one row down.
    Drag(chart, c, c + QPoint(60, 31)); // an hour later, next row
    EXPECT_EQ(owner.codes, (Codes{LUROVIN_ITEM_CHANGED, LUROVIN_ITEM_CLICK}));
    EXPECT_EQ(ItemAt(0)->begin, Dt("2012-05-07 10:00"));
    EXPECT_EQ(ItemAt(0)->end, Dt("2012-05-07 11:00"));
    EXPECT_EQ(ItemAt(0)->rowId, QStringLiteral("D2"));
    EXPECT_EQ(ItemAt(0)->selected, 0);

    owner.codes.clear();
    // A reply of 1 refuses the change. The notice has already gone out by then, so the chart must
    // put back both the times and the row.
    owner.replies[LUROVIN_ITEM_CHANGED] = 1;
    // The block's rectangle still belongs to its old place until a paint lays it out; the next
    // drag would otherwise start where the block no longer is.
    PaintNow(chart);
    Drag(chart, ItemAt(0)->rect.center(), ItemAt(0)->rect.center() + QPoint(30, -31));
    EXPECT_EQ(owner.codes, (Codes{LUROVIN_ITEM_CHANGED, LUROVIN_ITEM_CLICK}));
    EXPECT_EQ(ItemAt(0)->begin, Dt("2012-05-07 10:00"));
    EXPECT_EQ(ItemAt(0)->rowId, QStringLiteral("D2"));
}

TEST_F(ChartMouse, ArrivedBlockDoesNotMove)
{
    // The list holds shared pointers, so setting the flag here changes the chart's own record. The
    // gesture then sends nothing at all, not even the click.
    ItemAt(0)->flags |= ITEM_ARRIVED;
    const QPoint c = ItemAt(0)->rect.center();
    Drag(chart, c, c + QPoint(60, 0));
    EXPECT_TRUE(owner.codes.empty());
    EXPECT_EQ(ItemAt(0)->begin, Dt("2012-05-07 09:00"));
}

TEST_F(ChartMouse, DropIntoTheHeaderAsksToDelete)
{
    // For a deletion too a reply of 1 refuses, so the block stays; 0 lets it go. Neither case
    // sends a click after the notice.
    owner.replies[LUROVIN_DELETE_ITEM] = 1;
    const QPoint c = ItemAt(0)->rect.center();
    Drag(chart, c, QPoint(c.x(), 10));
    EXPECT_EQ(owner.codes, Codes{LUROVIN_DELETE_ITEM});
    ASSERT_EQ(chart.GetItems()->size(), 2);

    owner.codes.clear();
    owner.replies[LUROVIN_DELETE_ITEM] = 0;
    PaintNow(chart);
    // The old centre can be used again because the refused deletion left the block in its place.
    Drag(chart, c, QPoint(c.x(), 10));
    EXPECT_EQ(owner.codes, Codes{LUROVIN_DELETE_ITEM});
    ASSERT_EQ(chart.GetItems()->size(), 1);
    EXPECT_EQ(ItemAt(0)->id, QStringLiteral("B"));
}

TEST_F(ChartMouse, ItemStaysValidWhenTheOwnerResetsDuringTheNotice)
{
    QString seen;
    owner.onNotify = [&](const LUROVIN_NOTIFY &n) {
        // The list lets go of the item before its id is read, so the chart must hold its own
        // reference until the notices are over; the click that follows still carries A.
        chart.ResetContent(LUROVIN_RESET_ITEMS); // a poll inside a modal dialog
        seen = n.item->id;
    };
    const QPoint c = ItemAt(0)->rect.center();
    Drag(chart, c, c + QPoint(60, 0));
    EXPECT_EQ(seen, QStringLiteral("A"));
    EXPECT_EQ(owner.codes, (Codes{LUROVIN_ITEM_CHANGED, LUROVIN_ITEM_CLICK}));
    EXPECT_TRUE(chart.GetItems()->isEmpty());
}

TEST(ChartTracker, HandlesOnlyAtTheCloseSteps)
{
    const QRect block(100, 50, 60, 25);
    // Both points lie one pixel inside the block, whose columns run from 100 to 159. At steps 0
    // and 1 that is a resize handle, at 2 and 3 it only moves the block.
    const QPoint left(101, block.center().y()), right(158, block.center().y());
    for (int step = 0; step <= 3; ++step) {
        CMyTracker tracker(block, step);
        EXPECT_EQ(tracker.HitTest(left), step <= 1 ? CMyTracker::HitLeft : CMyTracker::HitInside) << step;
        EXPECT_EQ(tracker.HitTest(right), step <= 1 ? CMyTracker::HitRight : CMyTracker::HitInside) << step;
    }
    EXPECT_EQ(CMyTracker(block, -1).HitTest(left), CMyTracker::HitInside);
    EXPECT_EQ(CMyTracker(block, 0).HitTest(QPoint(90, 60)), CMyTracker::HitNothing);
}

TEST_F(ChartMouse, RightEdgePastTheDaysEndStopsAtTheEndHour)
{
    const QRect r = ItemAt(0)->rect;
    // The grab is one pixel inside the right edge, on the handle. Some 600 pixels would carry the
    // end from 10:00 to about 20:00, but it is held to 17:59 and the begin stays put.
    Drag(chart, QPoint(r.right() - 1, r.center().y()), QPoint(r.right() + 600, r.center().y()));
    EXPECT_EQ(owner.codes, (Codes{LUROVIN_ITEM_CHANGED, LUROVIN_ITEM_CLICK}));
    EXPECT_EQ(ItemAt(0)->begin, Dt("2012-05-07 09:00"));
    EXPECT_EQ(ItemAt(0)->end, Dt("2012-05-07 17:59"));
}

TEST_F(ChartMouse, MonthStepMoveKeepsTheTimeOfDay)
{
    LurovinTestAccess::SetStep(chart, 3);
    PaintNow(chart);
    const QPoint c = ItemAt(0)->rect.center();
    // At this step 30 pixels come to two days. The move counts whole days, so 09:00 on the 7th
    // becomes 09:00 on the 9th and no odd hours come from the pixels.
    Drag(chart, c, c + QPoint(30, 0));
    EXPECT_EQ(ItemAt(0)->begin, Dt("2012-05-09 09:00"));
    EXPECT_EQ(ItemAt(0)->end, Dt("2012-05-09 10:00"));
}

TEST_F(ChartMouse, DoubleClicksOpenABlockOrProposeHalfAnHour)
{
    SendMouse(chart, QEvent::MouseButtonDblClick, ItemAt(0)->rect.center());
    EXPECT_EQ(owner.codes, Codes{LUROVIN_ITEM_DBLCLK});

    owner.codes.clear();
    SendMouse(chart, QEvent::MouseButtonDblClick, At("2012-05-07 10:30", 1));
    EXPECT_EQ(owner.codes, Codes{LUROVIN_NEW_ITEM});
    EXPECT_TRUE(questions.isEmpty());
    // The default reply of 0 keeps the proposal in the list, as the third item.
    ASSERT_EQ(chart.GetItems()->size(), 3);
    EXPECT_EQ(ItemAt(2)->begin, Dt("2012-05-07 10:30"));
    EXPECT_EQ(ItemAt(2)->end, Dt("2012-05-07 11:00"));
    EXPECT_EQ(ItemAt(2)->rowId, QStringLiteral("D2"));

    owner.codes.clear();
    answer = QMessageBox::Cancel;
    SendMouse(chart, QEvent::MouseButtonDblClick, At("2012-05-07 12:30", 0));
    EXPECT_EQ(questions, QStringList{QStringLiteral("所选时间范围含有无效时间，您确实要继续吗？")});
    EXPECT_TRUE(owner.codes.empty());
    answer = QMessageBox::Ok;
    // With the question answered by Ok the notice is sent, but this reply refuses the proposal and
    // the count stays at 3.
    owner.replies[LUROVIN_NEW_ITEM] = 1;
    SendMouse(chart, QEvent::MouseButtonDblClick, At("2012-05-07 12:30", 0));
    EXPECT_EQ(owner.codes, Codes{LUROVIN_NEW_ITEM});
    EXPECT_EQ(chart.GetItems()->size(), 3);
}

// Where a user (or a scenario) aims for a time of a row: a double click there
// proposes exactly that time in that row.
TEST_F(ChartMouse, PointAtIsWhereADoubleClickProposesThatTime)
{
    SendMouse(chart, QEvent::MouseButtonDblClick, chart.PointAt(QStringLiteral("D2"), QDate(2012, 5, 7), QTime(10, 30)));
    ASSERT_EQ(chart.GetItems()->size(), 3);
    EXPECT_EQ(ItemAt(2)->begin, Dt("2012-05-07 10:30"));
    EXPECT_EQ(ItemAt(2)->rowId, QStringLiteral("D2"));
    // An unknown row, and below it a day a month away, have no place in the chart and give (-1,
    // -1).
    EXPECT_EQ(chart.PointAt(QStringLiteral("D9"), QDate(2012, 5, 7), QTime(10, 30)), QPoint(-1, -1));
    EXPECT_EQ(chart.PointAt(QStringLiteral("D1"), QDate(2012, 6, 7), QTime(10, 30)), QPoint(-1, -1));
}

TEST_F(ChartMouse, DroppedTabProposesItsKindAndLength)
{
    const QRect swatch = LurovinTestAccess::Tabs(chart).first().rect;
    const QPoint target = At("2012-05-07 15:30", 0);
    // The swatch is held one pixel in from its corner and released one pixel right of the aimed x,
    // so its left edge lands on 15:30. Vertically, 15 less 14 leaves the release one pixel into
    // the row. The tab's 45 minutes then give the end of 16:15.
    Drag(chart, swatch.topLeft() + QPoint(1, 1), target + QPoint(1, -14));
    EXPECT_EQ(owner.codes, Codes{LUROVIN_NEW_ITEM});
    EXPECT_EQ(owner.lastItem.kind, QStringLiteral("k;"));
    EXPECT_EQ(owner.lastItem.rowId, QStringLiteral("D1"));
    EXPECT_EQ(owner.lastItem.begin, Dt("2012-05-07 15:30"));
    EXPECT_EQ(owner.lastItem.end, Dt("2012-05-07 16:15"));
    EXPECT_EQ(chart.GetItems()->size(), 3);
}

TEST_F(ChartMouse, PastedCopiesGoWithDeleteUnannounced)
{
    chart.OnEditCut(); // nothing selected: empties the clipboard
    chart.OnEditPaste();
    EXPECT_EQ(chart.GetItems()->size(), 2);

    const QPoint c = ItemAt(0)->rect.center();
    SendMouse(chart, QEvent::MouseButtonPress, c); // selected while held
    // Copying must happen before the release, which clears the selection.
    chart.OnEditCopy();
    SendMouse(chart, QEvent::MouseButtonRelease, c, Qt::NoButton);
    owner.codes.clear();
    chart.OnEditPaste();
    ASSERT_EQ(chart.GetItems()->size(), 3);
    // A pasted copy keeps the id of its source, so for a while two items share the id A; only an
    // import replaces by id.
    EXPECT_EQ(ItemAt(2)->id, QStringLiteral("A"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&chart, &del);
    EXPECT_EQ(chart.GetItems()->size(), 2);
    EXPECT_TRUE(owner.codes.empty());
}

TEST_F(ChartMouse, NameCellClickTellsTheRowInDayViewOnly)
{
    const QRect row = LurovinTestAccess::NameCellCentre(chart, 1);
    SendMouse(chart, QEvent::MouseButtonPress, QPoint(20, row.center().y()));
    EXPECT_EQ(owner.codes, Codes{LUROVIN_ROW_CLICK});
    EXPECT_EQ(owner.lastRowId, QStringLiteral("D2"));

    owner.codes.clear();
    chart.SetProperties(LUROVIN_WEEK_VIEW);
    chart.InitChart("D1", "张医生", false, QDate(2012, 5, 7));
    PaintNow(chart);
    // The same height is pressed again, but rows are days in this view, so there is no row of the
    // owner's to name.
    SendMouse(chart, QEvent::MouseButtonPress, QPoint(20, row.center().y()));
    EXPECT_TRUE(owner.codes.empty());
}

} // namespace

namespace {

// One notch is 120 units; a negative delta zooms out, which raises the step number. The event goes
// to the viewport, at a fixed point among the cells.
void Wheel(CLurovin &c, int delta)
{
    const QPointF pos(400, 200);
    QWheelEvent e(pos, c.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(c.viewport(), &e);
}

TEST_F(ChartMouse, WheelZoomsOnlyWhenAskedAndNeverInOneDayMode)
{
    Wheel(chart, -120);
    EXPECT_EQ(LurovinTestAccess::Step(chart), 0);
    chart.SetProperties(LUROVIN_WHEEL_ZOOM);
    // Five notches for three steps: the surplus ones must leave the step at 3.
    for (int i = 0; i < 5; ++i)
        Wheel(chart, -120);
    EXPECT_EQ(LurovinTestAccess::Step(chart), 3);
    Wheel(chart, 120);
    EXPECT_EQ(LurovinTestAccess::Step(chart), 2);
    chart.SetProperties(LUROVIN_WHEEL_ZOOM | LUROVIN_ONE_DAY);
    Wheel(chart, 120);
    EXPECT_EQ(LurovinTestAccess::Step(chart), 2);
}

TEST_F(ChartMouse, DayNumberOfTheMonthViewOpensThatDay)
{
    LurovinTestAccess::SetStep(chart, 3);
    PaintNow(chart);
    const int x = LurovinTestAccess::GetX(chart, Dt("2012-05-10 12:00"));
    // Ten pixels above the first row is the header line with the day numbers. The click there
    // changes the view and proposes nothing, so no notice is sent.
    SendMouse(chart, QEvent::MouseButtonDblClick, QPoint(x, LurovinTestAccess::FixedRow(chart) - 10));
    EXPECT_EQ(LurovinTestAccess::Step(chart), 0);
    EXPECT_EQ(LurovinTestAccess::TopLeft(chart), Dt("2012-05-10 07:00"));
    EXPECT_TRUE(owner.codes.empty());
}

TEST_F(ChartMouse, EscapeCancelsADrag)
{
    const QPoint c = ItemAt(0)->rect.center();
    SendMouse(chart, QEvent::MouseButtonPress, c);
    SendMouse(chart, QEvent::MouseMove, c + QPoint(90, 0));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape ends the drag while the button is still down. The release that follows is then an
    // ordinary click, with no change announced and the begin untouched.
    QApplication::sendEvent(&chart, &esc);
    SendMouse(chart, QEvent::MouseButtonRelease, c + QPoint(90, 0), Qt::NoButton);
    EXPECT_EQ(owner.codes, Codes{LUROVIN_ITEM_CLICK});
    EXPECT_EQ(ItemAt(0)->begin, Dt("2012-05-07 09:00"));
    EXPECT_EQ(ItemAt(0)->selected, 0);
}

} // namespace
