// The pop-up notifier on a clock of the test's own: slide in, wait, slide
// out, and what the main frame's two notice messages make of it.
#include "hostwindowfixture.h"
#include "notifiertimers.h"
#include "taskbarnotifier.h"

#include <map>

namespace {

// Window timers that run only when the test moves time on.
class FakeTimers : public CNotifierTimers {
public:
    // A repeated id replaces the earlier entry, so starting a running timer begins its interval
    // afresh. The floor of 1 ms matters: with an interval of 0 the entry would stay due at the
    // same moment and the loop in Advance would not end.
    void Start(int id, int ms) override { m_due[id] = {m_now + std::max(1, ms), std::max(1, ms)}; }
    void Stop(int id) override { m_due.erase(id); }

    // Fires each timer that falls due up to and including the new time, in order of due time. On a
    // tie the lower id goes first, because the map is sorted by id and the comparison is strict.
    void Advance(int ms)
    {
        const int end = m_now + ms;
        for (;;) {
            auto next = m_due.end();
            for (auto it = m_due.begin(); it != m_due.end(); ++it)
                if (it->second.first <= end && (next == m_due.end() || it->second.first < next->second.first))
                    next = it;
            if (next == m_due.end())
                break;
            // The id is copied and the next due time set before Fire, since the callback may stop
            // or restart this very timer. After such a Stop the iterator is no longer valid, and a
            // Start from the callback must overwrite the new due time, not be overwritten by it.
            const int id = next->first;
            m_now = next->second.first;
            next->second.first += next->second.second;
            Fire(id);
        }
        // The clock ends at the full time asked for even if no timer fell there, so short moves
        // add up: with a 10 ms timer, three calls of Advance(4) fire it once, in the third call.
        m_now = end;
    }

private:
    int m_now = 0;
    std::map<int, std::pair<int, int>> m_due;   // id -> (due, interval)
};

// A 1280 x 1024 screen with the taskbar at the bottom.
const QRect kScreen(0, 0, 1280, 1024);
const QRect kWorkArea(0, 0, 1280, 984);

// Ownership of the timers moves to the notifier, so the returned pointer is only for looking in
// and must not be deleted or used after them. It has to be taken before the move empties the
// unique_ptr.
FakeTimers *UseFakeClock(CTaskbarNotifier &notifier)
{
    auto timers = std::make_unique<FakeTimers>();
    FakeTimers *clock = timers.get();
    notifier.SetTimers(std::move(timers));
    notifier.SetDesktop(kScreen, kWorkArea);
    return clock;
}

QPixmap Skin(int w, int h)
{
    // A new pixmap has undefined content until it is filled.
    QPixmap skin(w, h);
    skin.fill(Qt::darkBlue);
    return skin;
}

using State = CTaskbarNotifier::State;

// A 200 x 100 notice that hides by itself.
class SlidingNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = UseFakeClock(notifier);
        notifier.SetSkin(Skin(200, 100), -1, -1, -1);
        notifier.SetAutoHide(true);
    }

    QWidget owner;
    CTaskbarNotifier notifier{&owner};
    FakeTimers *clock = nullptr;
};

TEST_F(SlidingNotifierTest, SlidesInWaitsAndSlidesOut)
{
    notifier.Show(QStringLiteral("hello"), 1000, 3000, 1000);
    EXPECT_EQ(notifier.edge(), CTaskbarNotifier::EdgeBottom);
    // The start lies flush with the lower right corner of the work area: x is 1280 - 200 = 1080,
    // and y is its bottom, 984, so nothing shows yet.
    EXPECT_EQ(notifier.currentPosition(), QPoint(1080, 984));

    // 10 steps of 100 ms, one tick to notice, 3000 ms wait, 10 steps out.
    struct Checkpoint {
        int afterMs;
        State state;
        int y;
    };
    // The 100 pixels in 1000 ms make 10 pixels a step: 984 - 10 = 974 after the first, 884 after
    // the tenth. The tick at 1100 starts the wait, which runs until 4100, so 4099 is its last
    // millisecond. The first step out comes at 4200, and the tick after the tenth hides the window
    // at 5200.
    const Checkpoint checkpoints[] = {
        {100, State::StateAppearing, 974},   {1000, State::StateAppearing, 884},
        {1100, State::StateWaiting, 884},    {4099, State::StateWaiting, 884},
        {4200, State::StateDisappearing, 894}, {5100, State::StateDisappearing, 984},
        {5200, State::StateHidden, 984},
    };
    int now = 0;
    for (const Checkpoint &c : checkpoints) {
        // Advance takes a distance, not a moment, so the checkpoints must be in rising order: from
        // 1100 to 4099 it moves on by 2999.
        clock->Advance(c.afterMs - now);
        now = c.afterMs;
        EXPECT_EQ(notifier.state(), c.state) << "at " << now << " ms";
        EXPECT_EQ(notifier.currentPosition().y(), c.y) << "at " << now << " ms";
        if (c.afterMs == 1100) {   // resting place: 10 left and 40 above
            // The window is at (1070, 844) here while currentPosition gives (1080, 884), so the
            // margins are added to the window and not to the reported position.
            EXPECT_EQ(notifier.geometry(), QRect(1280 - 200 - 10, 984 - 100 - 40, 200, 100));
        }
    }
    EXPECT_FALSE(notifier.isVisible());
}

TEST_F(SlidingNotifierTest, ShowingAgainRestartsTheWaitOrComesBack)
{
    notifier.Show(QStringLiteral("first"), 1000, 3000, 1000);
    // 1100 ms bring the notice into its wait and 2000 more use up two thirds of it. Had the second
    // Show not restarted the wait, it would end after another 1000 ms, well before the 2999
    // checked below.
    clock->Advance(1100 + 2000);
    notifier.Show(QStringLiteral("second"), 1000, 3000, 1000);
    EXPECT_EQ(notifier.text(), QStringLiteral("second"));
    clock->Advance(2999);
    EXPECT_EQ(notifier.state(), State::StateWaiting);
    // The first millisecond completes the new wait of 3000, and the other 300 are three steps of
    // sliding out.
    clock->Advance(1 + 300);
    ASSERT_EQ(notifier.state(), State::StateDisappearing);

    // A notice while sliding out goes back to the shown place and waits again.
    notifier.Show(QStringLiteral("third"), 1000, 3000, 1000);
    EXPECT_EQ(notifier.state(), State::StateWaiting);
    // Three steps out would have left y at 914; 884 shows that the notice jumps straight back
    // without sliding in again.
    EXPECT_EQ(notifier.currentPosition(), QPoint(1080, 884));
    clock->Advance(2999);
    EXPECT_EQ(notifier.state(), State::StateWaiting);
}

TEST(NotifierTest, TaskbarEdgeFromTheWorkArea)
{
    struct Case {
        QRect work;
        CTaskbarNotifier::Edge edge;
    };
    // Each work area leaves a strip of 40 pixels free on one side, and the taskbar is taken to be
    // there. In the last case the work area fills the screen, so no side stands out and the answer
    // is the bottom.
    const Case cases[] = {
        {QRect(0, 0, 1240, 1024), CTaskbarNotifier::EdgeRight},
        {QRect(40, 0, 1240, 1024), CTaskbarNotifier::EdgeLeft},
        {QRect(0, 40, 1280, 984), CTaskbarNotifier::EdgeTop},
        {QRect(0, 0, 1280, 984), CTaskbarNotifier::EdgeBottom},
        {kScreen, CTaskbarNotifier::EdgeBottom},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTaskbarNotifier::TaskbarEdge(kScreen, c.work), c.edge) << c.work.x() << "," << c.work.y();
}

TEST(NotifierTest, TextBreaksAtNewLinesAndWrapsLongLines)
{
    // Average width 6, height 12: "\n" moves down 1.3 heights, wrapping one.
    const QRect rect(10, 20, 100, 80);
    // The 11 units are two letters and nine Chinese characters; the line break yields none. 1.3
    // heights are 15.6, cut to 15, which also sets the first line: 20 + 15 = 35, then 50, and 62
    // after the wrap. The eighth Chinese character ends at 94 + 12 = 106, inside the right edge of
    // 110; a ninth would reach 118.
    const auto units = CTaskbarNotifier::LayoutText(QStringLiteral("ab\n一二三四五六七八九"), rect, 6, 12);
    ASSERT_EQ(units.size(), 11);
    EXPECT_EQ(units[0].pos, QPoint(10, 35));
    EXPECT_EQ(units[1].pos, QPoint(16, 35));
    EXPECT_EQ(units[2].pos, QPoint(10, 50));   // first Chinese character
    EXPECT_EQ(units[3].pos, QPoint(22, 50));   // two widths per character
    EXPECT_EQ(units[9].pos, QPoint(94, 50));   // the eighth still fits
    EXPECT_EQ(units[10].pos, QPoint(10, 62));  // the ninth wraps
}

class FrameNotifierTest : public HostWindowFixture {
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        startHost();
        notifier = frame->notifier();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the pointer
        // without checking it again.
        ASSERT_NE(notifier, nullptr);
        clock = UseFakeClock(*notifier);
        // The height comes from the frame's own skin, so the slide times below are worked out from
        // it instead of being fixed numbers.
        extent = notifier->height();
    }

    void stickyNotice(const char *text)
    {
        send(PM_UI_NOTIFY_STICKY, "提醒", text);
        clock->Advance(500 + 500);   // in, and well past the sticky wait
    }

    CTaskbarNotifier *notifier = nullptr;
    FakeTimers *clock = nullptr;
    int extent = 0;
};

TEST_F(FrameNotifierTest, StickyNoticeWaitsUntilTheCloseMarkIsClicked)
{
    stickyNotice("来电");
    EXPECT_EQ(notifier->title(), QStringLiteral("提醒"));
    clock->Advance(60000);
    EXPECT_EQ(notifier->state(), State::StateWaiting);

    // The close mark is only 10 by 13 pixels, so a shift of 30 each way lands well outside it.
    click(notifier, notifier->closeRect().center() + QPoint(-30, 30));   // off the mark
    clock->Advance(1000);
    EXPECT_EQ(notifier->state(), State::StateWaiting);

    click(notifier, notifier->closeRect().center());
    EXPECT_TRUE(notifier->autoHide());
    // The last term is one step when 500 ms are split into extent / 10 steps. An extent of 100
    // would give 10 steps of 50 ms, so 500 + 10 + 50 = 560 ms for the slide, the short wait and
    // the closing tick. The extent must be at least 10, or the division is by zero.
    clock->Advance(500 + 10 + 500 / (extent / 10));
    EXPECT_EQ(notifier->state(), State::StateHidden);
}

TEST_F(FrameNotifierTest, NoticeOverAStickyOneStartsToHideAtTheNextTick)
{
    stickyNotice("来电");
    // The plain notice replaces the text of the waiting sticky one and turns hiding by itself back
    // on, with no click on the close mark.
    send(PM_UI_NOTIFY, "小常识", "新消息");
    EXPECT_EQ(notifier->text(), QStringLiteral("新消息"));
    EXPECT_TRUE(notifier->autoHide());
    clock->Advance(10 + 500 / (extent / 10));
    EXPECT_EQ(notifier->state(), State::StateDisappearing);
}

TEST_F(FrameNotifierTest, FrameSetsTheNotifierUp)
{
    // For a window 200 wide the mark would span x 180 to 189, leaving 10 pixels free at the right.
    EXPECT_EQ(notifier->closeRect(), QRect(notifier->width() - 20, 11, 10, 13));
    EXPECT_EQ(notifier->textRect(), QRect(10, 20, notifier->width() - 20, notifier->height() - 40));
    // The magenta corners are cut away; the middle stays.
    EXPECT_FALSE(notifier->mask().contains(QPoint(0, 0)));
    // This check is the one that proves a mask was set: with no mask the region is empty, and the
    // corner check above would pass as well.
    EXPECT_TRUE(notifier->mask().contains(QPoint(notifier->width() / 2, notifier->height() / 2)));
}

} // namespace
