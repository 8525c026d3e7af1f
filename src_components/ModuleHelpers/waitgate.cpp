// See waitgate.h.
#include "waitgate.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>

namespace {
int g_waitGateDepth = 0;
std::deque<std::function<void()>> g_waitGateHeld;

bool OnGateThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

bool CWaitGate::Waiting()
{
    return g_waitGateDepth > 0;
}

void CWaitGate::Defer(std::function<void()> work)
{
    // The held queue is the interface thread's; work from elsewhere queues
    // behind what that thread has already been handed.
    if (!OnGateThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [work = std::move(work)]() mutable { Defer(std::move(work)); },
            Qt::QueuedConnection);
        return;
    }
    // Held work not yet run keeps its place ahead of what comes now.
    if (g_waitGateDepth > 0 || !g_waitGateHeld.empty()) {
        g_waitGateHeld.push_back(std::move(work));
        return;
    }
    work();
}

void CWaitGate::Defer(QObject *context, std::function<void()> work)
{
    Defer([guard = QPointer<QObject>(context), work = std::move(work)] {
        if (guard)
            work();
    });
}

void CWaitGate::Post(QObject *context, std::function<void()> work)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context, [context, work = std::move(work)]() mutable { Defer(context, std::move(work)); },
        Qt::QueuedConnection);
}

void CWaitGate::OnTimeout(QTimer *timer, QObject *context, std::function<void()> work)
{
    QObject::connect(timer, &QTimer::timeout, context, [context, work = std::move(work)] { Defer(context, work); });
}

CWaitGate::Hold::Hold()
{
    ++g_waitGateDepth;
}

CWaitGate::Hold::~Hold()
{
    if (--g_waitGateDepth == 0 && !g_waitGateHeld.empty() && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &CWaitGate::RunHeld, Qt::QueuedConnection);
}

void CWaitGate::RunHeld()
{
    // A held piece that starts a wait of its own leaves the rest for that
    // wait's end.
    while (g_waitGateDepth == 0 && !g_waitGateHeld.empty()) {
        std::function<void()> work = std::move(g_waitGateHeld.front());
        g_waitGateHeld.pop_front();
        work();
    }
}
