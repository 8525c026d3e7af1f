// For tests of views that read on a worker: waiting for the read to be shown,
// and counting what the interface thread runs while it waits.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>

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

// Watches the interface thread while a view fills a list: when the call
// that starts the fill returned, when shown() first held, the longest time
// between two ticks of a 5 ms timer (what the fill held the window), the
// most processor time the thread spent between two ticks (the hold without
// the waits for a processor a loaded machine adds) and when the fill ended.
class CFillWatch
{
public:
    template <class Shown>
    explicit CFillWatch(Shown shown)
    {
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this, shown] {
            const qint64 now = m_clock.elapsed();
            const qint64 cpu = ThreadCpuUs();
            longestGap = std::max(longestGap, now - m_lastTick);
            longestGapCpuUs = std::max(longestGapCpuUs, cpu - m_lastCpuUs);
            m_lastTick = now;
            m_lastCpuUs = cpu;
            if (firstShown < 0 && shown())
                firstShown = now;
        });
    }
    void Start()
    {
        m_clock.start();
        m_tick.start();
    }
    // The call that starts the fill returned: the gaps count from here.
    void Returned()
    {
        returned = m_lastTick = m_clock.elapsed();
        m_lastCpuUs = ThreadCpuUs();
    }
    void Stop()
    {
        m_tick.stop();
        filled = m_clock.elapsed();
    }
    qint64 Elapsed() const { return m_clock.elapsed(); }

    qint64 returned = -1, firstShown = -1, longestGap = 0, filled = -1;
    qint64 longestGapCpuUs = 0;

private:
    static qint64 ThreadCpuUs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }

    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_lastTick = 0;
    qint64 m_lastCpuUs = 0;
};
