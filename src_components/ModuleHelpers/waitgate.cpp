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
// The event loop level the outermost waiting handler was called from, and,
// once its wait has ended, the level the thread must be back at before held
// work runs (-1: not closed by a handler). A box or dialog the handler shows
// after the wait runs a loop one level deeper.
int g_waitGateHandlerLevel = 0;
int g_waitGateReturnLevel = -1;
QPointer<QTimer> g_waitGateRetry;

bool OnGateThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

int LoopLevel()
{
    return static_cast<int>(QThread::currentThread()->loopLevel());
}

bool GateClosed()
{
    return g_waitGateDepth > 0 || g_waitGateReturnLevel >= 0;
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
    if (GateClosed() || !g_waitGateHeld.empty()) {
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
    // A wait begun in the follow-up of a handler that waited belongs to that
    // handler: the gate opens when it has returned.
    if (g_waitGateDepth++ == 0 && g_waitGateReturnLevel < 0)
        g_waitGateHandlerLevel = LoopLevel();
}

CWaitGate::Hold::~Hold()
{
    if (--g_waitGateDepth > 0)
        return;
    g_waitGateReturnLevel = g_waitGateHandlerLevel;
    PostRunHeld();
}

// Queued: the handler that waited runs on until it returns or opens a loop
// of its own.
void CWaitGate::PostRunHeld()
{
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &CWaitGate::RunHeld, Qt::QueuedConnection);
    else
        RunHeld();
}

void CWaitGate::RunHeld()
{
    if (g_waitGateDepth > 0)
        return;   // that wait's end runs it
    // Called from the loop of a box or dialog the handler opened after its
    // wait: tried again until that loop has ended and the handler returned.
    if (QCoreApplication::instance() && LoopLevel() > g_waitGateReturnLevel && g_waitGateReturnLevel >= 0) {
        RetryLater();
        return;
    }
    g_waitGateReturnLevel = -1;
    if (g_waitGateRetry)
        g_waitGateRetry->stop();
    // A held piece that starts a wait of its own leaves the rest for that
    // wait's end.
    while (!GateClosed() && !g_waitGateHeld.empty()) {
        std::function<void()> work = std::move(g_waitGateHeld.front());
        g_waitGateHeld.pop_front();
        work();
    }
}

// A loop's end has no signal of its own: the level is looked at again while
// a follow-up box or dialog stays open.
void CWaitGate::RetryLater()
{
    if (!g_waitGateRetry) {
        g_waitGateRetry = new QTimer(QCoreApplication::instance());
        g_waitGateRetry->setInterval(50);
        QObject::connect(g_waitGateRetry, &QTimer::timeout, &CWaitGate::RunHeld);
    }
    if (!g_waitGateRetry->isActive())
        g_waitGateRetry->start();
}
