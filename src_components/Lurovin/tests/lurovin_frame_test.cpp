// The kept frame: what the window shows after each step of the benchmark's
// day (scrolls, a drag, zoom steps, changes of the data) is, pixel for
// pixel, what a whole new drawing of the same state gives.
#include "benchclinic.h"
#include "lurovintestaccess.h"

#include <QScrollBar>
#include <QWheelEvent>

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
    QImage Drawn()
    {
        QImage image(chart.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter p(&image);
        chart.Render(p);
        return image;
    }
    void Wheel(int delta)
    {
        const QPointF pos(900, 500);
        QWheelEvent e(pos, chart.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart.viewport(), &e);
    }
    void Mouse(QEvent::Type type, QPoint pt, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(pt), chart.viewport()->mapToGlobal(QPointF(pt)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(chart.viewport(), &e);
    }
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
        {"zoom step 1", [&] { Wheel(-120); }},
        {"zoom step 2", [&] { Wheel(-120); }},
        {"zoom step 3", [&] { Wheel(-120); }},
        {"line right at step 3",
         [&] { chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"zoom back to 0",
         [&] {
             for (int i = 0; i < 3; ++i)
                 Wheel(120);
         }},
        {"resized", [&] { chart.resize(1500, 900); }},
    };
    for (const auto &s : steps) {
        s.act();
        Settle();
        const QImage shown = Shown();
        const QImage again = Shown(); // a second paint with nothing changed
        const QImage drawn = Drawn();
        EXPECT_TRUE(shown == drawn) << s.step;
        EXPECT_TRUE(again == drawn) << s.step;
    }
}

} // namespace
