// The benchmark's clinic, shared with the test that compares its renders: a
// full-HD chart of 30 doctors, hours 7-21, 300 appointments a day in up to
// three lanes, lunch and per-doctor schedule entries, a loader serving any
// day range from memory, and the wheel and mouse as a user moves them.
#pragma once

#include "lurovin.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace BenchClinic {

constexpr int kDoctors = 30;
inline const QDate kDay(2012, 5, 7);

inline QDateTime Day(const QDate &d, int minutes)
{
    return QDateTime(d, QTime(0, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

// 300 blocks a day: ten per doctor, every third overlapping its neighbours.
inline int Loader(BookingItemList &items, ScheduleList &dated, QString &from, QString &to, const QString *)
{
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QString stamp = d.toString(QStringLiteral("yyyyMMdd"));
        // A served day left its dated entry (one a day): far fewer to look
        // through than the blocks, as a database's index would.
        const auto served = std::find_if(dated.cbegin(), dated.cend(),
                                         [&](const SchedulePtr &s) { return s->id == stamp; });
        if (served != dated.cend())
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

// The doctors, tabs, schedules and loader, on the benchmark's day; the
// caller shows the chart.
inline void Fill(CLurovin &chart)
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
    chart.Goto(kDay);
}

// One notch of the wheel over the chart (negative: zoom out one step).
inline void Wheel(CLurovin &chart, int delta)
{
    const QPointF pos(900, 500);
    QWheelEvent e(pos, chart.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.viewport(), &e);
}

// A press, move or release of the left button at pt of the viewport.
inline void Mouse(CLurovin &chart, QEvent::Type type, QPoint pt, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pt), chart.viewport()->mapToGlobal(QPointF(pt)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(chart.viewport(), &e);
}

} // namespace BenchClinic
