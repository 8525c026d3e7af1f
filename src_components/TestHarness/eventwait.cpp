#include "eventwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

bool RunEventsUntilHolds(const std::function<bool()> &done)
{
    constexpr qint64 kEventWaitCeilingMs = 60000;
    // Wakes the loop for conditions another thread changes without an event.
    QTimer recheck;
    recheck.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kEventWaitCeilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
