// The kept frame: what the window shows after each step of the benchmark's
// day (scrolls, a drag, zoom steps, changes of the data) is, pixel for
// pixel, what a whole new drawing of the same state gives. A sideways
// scroll moves the frame and draws only part of it, so the moves cover both
// directions, a page, every zoom step (odd and even distances, which the
// checker and the dashed lines notice) and blocks cut at the left edge. The
// grid under the blocks is kept per zoom step, so the moves go back and
// forth between steps with changes of the blocks, rows and schedules between.
#include "benchclinic.h"
#include "lurovintestaccess.h"

#include <QDateEdit>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

class ChartFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BenchClinic::Fill(chart);
        chart.show();
        Settle();
    }
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // The viewport as its paint leaves it, children left out.
    QImage Shown()
    {
        QImage image(chart.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        chart.viewport()->render(&image, QPoint(), QRegion(), {});
        return image;
    }
    // What the window holds where the viewport is, after its paints (which
    // copy only the parts they were asked for), the date box left out.
    QImage OnScreen()
    {
        const QPoint at = chart.viewport()->mapTo(chart.window(), QPoint(0, 0));
        QImage image = chart.screen()
                           ->grabWindow(chart.window()->winId(), at.x(), at.y(), chart.viewport()->width(),
                                        chart.viewport()->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
        return WithoutDateBox(image);
    }
    QImage WithoutDateBox(QImage image)
    {
        QPainter p(&image);
        for (const QDateEdit *box : chart.viewport()->findChildren<QDateEdit *>())
            p.fillRect(box->geometry(), Qt::red);
        return image;
    }
    // The chart drawn onto a pixmap, whose pixels it cannot write itself:
    // every part goes through the painter.
    QImage DrawnThroughPainter()
    {
        QPixmap pixmap(chart.viewport()->size());
        pixmap.fill(Qt::red);
        QPainter p(&pixmap);
        chart.Render(p);
        p.end();
        return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Drawn()
    {
        QImage image(chart.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter p(&image);
        chart.Render(p);
        return image;
    }
    void Wheel(int delta) { BenchClinic::Wheel(chart, delta); }
    // The scroll bar's thumb dragged by that many minutes.
    void ThumbBy(int minutes)
    {
        QScrollBar *bar = chart.horizontalScrollBar();
        bar->setValue(bar->value() + minutes);
    }
    void Mouse(QEvent::Type type, QPoint pt, Qt::MouseButtons buttons) { BenchClinic::Mouse(chart, type, pt, buttons); }
    CLurovin chart;
};

TEST_F(ChartFrame, EveryStepShowsWhatAWholeDrawingGives)
{
    QPoint dragFrom;
    const struct {
        const char *step;
        std::function<void()> act;
    } steps[] = {
        {"first paint", [] {}},
        {"line right", [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"page right", [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"line left", [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }},
        {"line down", [&] { chart.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"drag pressed",
         [&] {
             dragFrom = chart.GetItems()->first()->rect.center();
             Mouse(QEvent::MouseButtonPress, dragFrom, Qt::LeftButton);
         }},
        {"drag step", [&] { Mouse(QEvent::MouseMove, dragFrom + QPoint(25, 0), Qt::LeftButton); }},
        {"drag step back", [&] { Mouse(QEvent::MouseMove, dragFrom + QPoint(5, 0), Qt::LeftButton); }},
        {"drag released", [&] { Mouse(QEvent::MouseButtonRelease, dragFrom + QPoint(5, 0), Qt::NoButton); }},
        {"item imported",
         [&] {
             chart.ImportItem("new", "2", {}, "新患者", "1;", "2012-05-07 08:00", "2012-05-07 12:00", {}, 0);
         }},
        {"item confirmed", [&] { chart.SetConfirmed("new", true); }},
        {"schedule added",
         [&] { chart.AddSchedule("x", SCHEDULE_WEEKLY, 2, false, {}, QStringLiteral("16:00"), QStringLiteral("17:00")); }},
        {"item deleted", [&] { chart.DeleteItem("new"); }},
        {"page left", [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); }},
        {"zoom step 1", [&] { Wheel(-120); }},
        {"line right at step 1",
         [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"two lines right at step 1",
         [&] {
             for (int i = 0; i < 2; ++i)
                 chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }},
        {"page right at step 1", [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"thumb an hour right at step 1", [&] { ThumbBy(60); }},
        {"zoom step 2", [&] { Wheel(-120); }},
        {"thumb an hour right at step 2", [&] { ThumbBy(60); }},
        {"thumb two hours left at step 2", [&] { ThumbBy(-120); }},
        {"line right at step 2",
         [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"line left at step 2",
         [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }},
        {"zoom step 3", [&] { Wheel(-120); }},
        {"line right at step 3",
         [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"zoom back to 0",
         [&] {
             for (int i = 0; i < 3; ++i)
                 Wheel(120);
         }},
        // The grid of each zoom step is kept: going back copies it, and
        // every change it shows draws it anew.
        {"zoom step 1 again, its grid kept", [&] { Wheel(-120); }},
        {"back to step 0, its grid kept", [&] { Wheel(120); }},
        {"item confirmed over a kept grid", [&] { chart.SetConfirmed(chart.GetItems()->first()->id, true); }},
        {"a lane more over a kept grid",
         [&] {
             const QString day = LurovinTestAccess::TopLeft(chart).date().toString(QStringLiteral("yyyy-MM-dd"));
             chart.ImportItem("lane", "0", {}, "加号", "2;", day + " 09:00", day + " 11:00", {}, 0);
         }},
        {"zoom step 1 with the taller row", [&] { Wheel(-120); }},
        {"schedule removed", [&] { chart.DeleteSchedule("x"); }},
        {"back to step 0 after the schedule went", [&] { Wheel(120); }},
        {"a doctor added", [&] { chart.InsertRow(QStringLiteral("新医生"), QStringLiteral("30"), false); }},
        {"line down with the grids kept",
         [&] { chart.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"zoom step 1 below", [&] { Wheel(-120); }},
        {"line up at step 1", [&] { chart.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }},
        {"back to step 0 above", [&] { Wheel(120); }},
        {"resized", [&] { chart.resize(1500, 900); }},
        {"zoom step 1 after the resize", [&] { Wheel(-120); }},
        {"back to step 0 after the resize", [&] { Wheel(120); }},
        // The lanes of each step are kept as well: a block changed while
        // another step shows is laid out anew on the way back.
        {"a block moved at step 1, back to step 0",
         [&] {
             Wheel(-120);
             Settle();
             const QString day = LurovinTestAccess::TopLeft(chart).date().toString(QStringLiteral("yyyy-MM-dd"));
             chart.ImportItem("lane", "0", {}, "加号", "2;", day + " 13:00", day + " 15:30", {}, 0);
             Wheel(120);
         }},
        {"a block lengthened through the list, to step 1 and back",
         [&] {
             const BookingItemPtr item = chart.GetItems()->first();
             item->end = item->end.addSecs(3 * 3600);
             chart.Refresh();
             Wheel(-120);
             Settle();
             Wheel(120);
         }},
    };
    for (const auto &s : steps) {
        s.act();
        Settle();
        const QImage onScreen = OnScreen();
        const QImage shown = Shown();
        const QImage again = Shown(); // a second paint with nothing changed
        const QImage drawn = Drawn();
        EXPECT_TRUE(shown == drawn) << s.step;
        EXPECT_TRUE(again == drawn) << s.step;
        EXPECT_TRUE(DrawnThroughPainter() == drawn) << s.step;
        EXPECT_TRUE(onScreen == WithoutDateBox(drawn)) << s.step;
    }
}

// A drag step asks the window to copy only where the tracker was and is:
// the window then shows the tracker at its place alone.
TEST_F(ChartFrame, WindowShowsTheTrackerOnlyWhereItIsAfterEachDragStep)
{
    const BookingItemPtr item = chart.GetItems()->first();
    ASSERT_FALSE(item->rect.isEmpty());
    const QPoint from = item->rect.center();
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int dx : {25, 5, 90, -40, 0}) {
        Mouse(QEvent::MouseMove, from + QPoint(dx, 0), Qt::LeftButton);
        Settle();
        EXPECT_TRUE(OnScreen() == WithoutDateBox(Drawn())) << "moved by " << dx;
    }
    Mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);
}

// Long moves (a page, several in a row) draw the chart whole and keep no
// grid for a place only passed by; short ones move the frame and draw the
// strip they uncover straight into its pixels through the clip, and the days
// a move reads may give a row another lane. Either way the window shows what
// a whole drawing and a chart opened afresh there show, and a change of the
// blocks where a long move stopped draws the grid again.
TEST_F(ChartFrame, ScrolledPictureIsWhatAFreshChartShowsThere)
{
    // A new chart at the left edge of the one scrolled.
    auto freshAtThatPlace = [&] {
        auto fresh = std::make_unique<CLurovin>();
        BenchClinic::Fill(*fresh);
        fresh->show();
        const QDateTime left = LurovinTestAccess::TopLeft(chart);
        fresh->Goto(left.date());
        Settle();
        for (int i = 0; i < LurovinTestAccess::Step(chart); ++i) {
            BenchClinic::Wheel(*fresh, -120);
            Settle();
        }
        // The scrolled chart may keep a scroll bar its taller rows once asked for.
        fresh->resize(fresh->size() + chart.viewport()->size() - fresh->viewport()->size());
        Settle();
        LurovinTestAccess::SetHPos(*fresh, int(LurovinTestAccess::ChartStart(*fresh).secsTo(left) / 60));
        Settle();
        EXPECT_EQ(LurovinTestAccess::TopLeft(*fresh), left);
        QImage image(fresh->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        fresh->viewport()->render(&image, QPoint(), QRegion(), {});
        return image;
    };
    auto bar = [&] { return chart.horizontalScrollBar(); };
    const struct {
        const char *step;
        std::function<void()> act;
    } moves[] = {
        {"page right", [&] { bar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"another page right", [&] { bar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"line right", [&] { bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"thumb 45 minutes right", [&] { ThumbBy(45); }},
        {"thumb 7 minutes left", [&] { ThumbBy(-7); }},
        {"page left", [&] { bar()->triggerAction(QAbstractSlider::SliderPageStepSub); }},
        {"line left", [&] { bar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }},
    };
    for (int step = 0; step <= 2; ++step) {
        if (step > 0)
            Wheel(-120);
        Settle();
        for (const auto &m : moves) {
            m.act();
            Settle();
            const std::string what = std::string(m.step) + " at step " + std::to_string(step);
            EXPECT_TRUE(Shown() == freshAtThatPlace()) << what;
            EXPECT_TRUE(Shown() == Drawn()) << what;
        }
        // Where the long move stopped: a block changed over the grid drawn
        // again, then once more over the grid kept by that drawing.
        bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        Settle();
        for (const bool confirmed : {true, false}) {
            const QDateTime left = LurovinTestAccess::TopLeft(chart);
            for (const BookingItemPtr &item : *chart.GetItems())
                if (item->begin >= left && item->rowId == QStringLiteral("1")) {
                    chart.SetConfirmed(item->id, confirmed);
                    break;
                }
            Settle();
            EXPECT_TRUE(Shown() == Drawn()) << "a block changed after a page, step " << step;
        }
    }
}

} // namespace
