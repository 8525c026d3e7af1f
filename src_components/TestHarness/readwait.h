// For tests of views that read on a worker: waiting for the read to be shown,
// and counting what the interface thread runs while it waits.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

// Runs the event loop until the view's read is shown (its Loading() false),
// at most ten seconds; false when it is still under way.
template <class View>
bool WaitForRead(const View &view)
{
    QElapsedTimer clock;
    clock.start();
    while (view.Loading() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !view.Loading();
}

// Runs the event loop until the clock reaches the milliseconds; the ticks a
// 10 ms timer had meanwhile (few when something held the interface thread).
inline int InterfaceTicksUntil(const QElapsedTimer &clock, qint64 milliseconds)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ticks;
}
