// A busy clinic's chart on a full-HD view (benchclinic.h). Each case is one
// paint or one scroll or zoom step with its paint, as the user feels it;
// the zoom draw cases time a whole new drawing of a zoom step, as a change
// of the data asks for it.
#include "benchclinic.h"

#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

using BenchClinic::kDoctors;
using BenchClinic::Loader;

struct Clinic {
    CLurovin chart;
    Clinic()
    {
        BenchClinic::Fill(chart);
        chart.show();
        Paint();
        Paint();
    }
    void Paint()
    {
        QApplication::processEvents();
        chart.viewport()->repaint();
    }
    void Wheel(int delta) { BenchClinic::Wheel(chart, delta); }
    void Mouse(QEvent::Type type, QPoint pt, Qt::MouseButtons buttons) { BenchClinic::Mouse(chart, type, pt, buttons); }
};

void BM_FirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto clinic = std::make_unique<CLurovin>();
        clinic->resize(1920, 1080);
        clinic->SetBeginEndHour(7, 21);
        for (int doc = 0; doc < kDoctors; ++doc)
            clinic->InsertRow(QStringLiteral("医生%1").arg(doc), QString::number(doc), false);
        clinic->SetCallbackFunc(Loader);
        clinic->Goto(QDate(2012, 5, 7));
        clinic->show();
        QApplication::processEvents();
        state.ResumeTiming();
        clinic->viewport()->repaint();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State &state)
{
    Clinic clinic;
    for (auto _ : state)
        clinic.chart.viewport()->repaint();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

void BM_ScrollLineRight(benchmark::State &state)
{
    Clinic clinic;
    for (auto _ : state) {
        clinic.chart.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        clinic.Paint();
    }
}
BENCHMARK(BM_ScrollLineRight)->Unit(benchmark::kMillisecond);

void BM_ScrollPageRight(benchmark::State &state)
{
    Clinic clinic;
    for (auto _ : state) {
        QScrollBar *bar = clinic.chart.horizontalScrollBar();
        if (bar->value() >= bar->maximum())
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // grows the range
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        clinic.Paint();
    }
}
BENCHMARK(BM_ScrollPageRight)->Unit(benchmark::kMillisecond);

void BM_Hover(benchmark::State &state)
{
    Clinic clinic;
    int x = 200;
    for (auto _ : state) {
        clinic.Mouse(QEvent::MouseMove, QPoint(x, 300), Qt::NoButton);
        x = x >= 1800 ? 200 : x + 7;
    }
}
BENCHMARK(BM_Hover)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State &state)
{
    Clinic clinic;
    const BookingItemPtr item = clinic.chart.GetItems()->first();
    const QPoint start = item->rect.center();
    clinic.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int dx = 0;
    for (auto _ : state) {
        dx = (dx + 5) % 200;
        clinic.Mouse(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        clinic.Paint();
    }
    clinic.Mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// One notch of the wheel onto the step with its paint (step 0: in from
// step 1, the others: out from the step before), the user going back and
// forth between two steps at one place of the day.
void BM_ZoomStep(benchmark::State &state)
{
    Clinic clinic;
    const int step = int(state.range(0));
    const int from = step == 0 ? 1 : step - 1;
    const int towards = step == 0 ? 120 : -120;
    for (int i = 0; i < from; ++i)
        clinic.Wheel(-120);
    clinic.Paint();
    // The first visit asks the loader for the step's days (months at step
    // 3), which a database read costs in the program: not timed here.
    clinic.Wheel(towards);
    clinic.Paint();
    clinic.Wheel(-towards);
    clinic.Paint();
    for (auto _ : state) {
        clinic.Wheel(towards);
        clinic.Paint();
        state.PauseTiming();
        clinic.Wheel(-towards);
        clinic.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZoomStep)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The same zoom steps drawn anew every time, as after a change of the data.
void BM_ZoomDraw(benchmark::State &state)
{
    Clinic clinic;
    for (int i = 0; i < state.range(0); ++i)
        clinic.Wheel(-120);
    clinic.Paint();
    for (auto _ : state) {
        clinic.chart.Refresh();
        clinic.chart.viewport()->repaint();
    }
}
BENCHMARK(BM_ZoomDraw)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
