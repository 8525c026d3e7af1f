// A busy clinic's chart on a full-HD view: 30 doctors, hours 7-21, 300
// appointments a day in up to three lanes, lunch and per-doctor schedule
// entries, a loader serving any day range from memory. Each case is one
// paint or one scroll step with its paint, as the user feels it.
#include "lurovin.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDoctors = 30;

QDateTime Day(const QDate &d, int minutes)
{
    return QDateTime(d, QTime(0, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

// 300 blocks a day: ten per doctor, every third overlapping its neighbours.
int Loader(BookingItemList &items, ScheduleList &dated, QString &from, QString &to, const QString *)
{
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QString stamp = d.toString(QStringLiteral("yyyyMMdd"));
        bool known = false;
        for (const BookingItemPtr &item : std::as_const(items))
            if (item->id.startsWith(stamp)) {
                known = true;
                break;
            }
        if (known)
            continue;
        for (int doc = 0; doc < kDoctors; ++doc) {
            for (int i = 0; i < 10; ++i) {
                auto item = std::make_shared<_BOOKING_ITEM>();
                item->id = QStringLiteral("%1-%2-%3").arg(stamp).arg(doc).arg(i);
                item->rowId = QString::number(doc);
                item->title = QStringLiteral("患者%1").arg(i);
                item->kind = QStringLiteral("%1;").arg(i % 4);
                const int start = 7 * 60 + i * 80 - (i % 3 == 2 ? 30 : 0) - (i % 3 == 1 ? 15 : 0);
                item->begin = Day(d, start);
                item->end = Day(d, start + 60);
                item->flags = i % 5 == 0 ? ITEM_CONFIRMED : 0;
                items.append(item);
            }
        }
        auto s = std::make_shared<_SCHEDULE>();
        s->id = stamp;
        s->type = SCHEDULE_ROW_DATED;
        s->rowId = QStringLiteral("3");
        s->begin = Day(d, 9 * 60);
        s->end = Day(d, 11 * 60);
        dated.append(s);
    }
    return 1;
}

struct Clinic {
    CLurovin chart;
    Clinic()
    {
        chart.resize(1920, 1080);
        chart.SetBeginEndHour(7, 21);
        chart.SetProperties(LUROVIN_SHOW_TIME | LUROVIN_WHEEL_ZOOM);
        for (int doc = 0; doc < kDoctors; ++doc)
            chart.InsertRow(QStringLiteral("医生%1").arg(doc), QString::number(doc), doc % 7 == 6);
        for (int k = 0; k < 4; ++k)
            chart.AddTab(QString::number(k), QStringLiteral("类别%1").arg(k), 0x40a0ff + k * 0x202000, 20 + 10 * k);
        for (int w = 1; w <= 7; ++w) {
            chart.AddSchedule(QString::number(w), SCHEDULE_WEEKLY, w, false, {}, QStringLiteral("12:00"),
                              QStringLiteral("13:00"));
            chart.AddSchedule(QStringLiteral("r%1").arg(w), SCHEDULE_ROW_WEEKLY, w, true, QStringLiteral("6"),
                              QStringLiteral("08:00"), QStringLiteral("12:00"));
        }
        chart.SetCallbackFunc(Loader);
        chart.Goto(QDate(2012, 5, 7));
        chart.show();
        Paint();
        Paint();
    }
    void Paint()
    {
        QApplication::processEvents();
        chart.viewport()->repaint();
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

void BM_ZoomStep(benchmark::State &state)
{
    Clinic clinic;
    for (int i = 0; i < state.range(0); ++i)
        clinic.Wheel(-120);
    clinic.Paint();
    for (auto _ : state)
        clinic.chart.viewport()->repaint();
}
BENCHMARK(BM_ZoomStep)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
