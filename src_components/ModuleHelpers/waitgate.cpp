// See waitgate.h.
#include "waitgate.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <vector>

namespace {
int g_waitGateDepth = 0;
std::deque<std::function<void()>> g_waitGateHeld;
// The event loop level the outermost waiting handler was called from, and,
// once its wait has ended, the level the thread must be back at before held
// work runs while a box or dialog the handler opened after the wait runs its
// loop one level deeper (-1: not closed by a handler).
int g_waitGateHandlerLevel = 0;
int g_waitGateReturnLevel = -1;
// The modal windows and popups shown when the outermost wait began, and the
// follow-up the handler opened after it, with the loop level it ran at.
std::vector<QPointer<QWidget>> g_waitGateModalBefore;
QPointer<QWidget> g_waitGateFollowUp;
int g_waitGateFollowUpLevel = 0;
// Looks while a closed follow-up's loop ends; bounded, so a dialog kept
// hidden for later never holds the gate.
int g_waitGateTailLooks = 0;
constexpr int kWaitGateTailLooks = 10;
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

bool IsModalOrPopup(const QWidget *window)
{
    return window->isModal() || window->windowType() == Qt::Popup;
}

std::vector<QPointer<QWidget>> ShownModalWindows()
{
    std::vector<QPointer<QWidget>> shown;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return shown;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && IsModalOrPopup(window))
            shown.emplace_back(window);
    return shown;
}

// A box, dialog or menu opened after the wait began that still shows.
QWidget *OpenFollowUp()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget *window : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
        if (window && std::find(g_waitGateModalBefore.begin(), g_waitGateModalBefore.end(), window) == g_waitGateModalBefore.end())
            return window;
    }
    return nullptr;
}

// Whether the handler that waited is still inside a follow-up's loop.
bool InFollowUp()
{
    if (g_waitGateReturnLevel < 0 || LoopLevel() <= g_waitGateReturnLevel)
        return false;
    if (QWidget *followUp = OpenFollowUp()) {
        g_waitGateFollowUp = followUp;
        g_waitGateFollowUpLevel = LoopLevel();
        g_waitGateTailLooks = 0;
        return true;
    }
    // Closed, its loop not yet left (the follow-up goes with its handler's scope).
    return g_waitGateFollowUp && !g_waitGateFollowUp->isVisible() && LoopLevel() >= g_waitGateFollowUpLevel
           && g_waitGateTailLooks++ < kWaitGateTailLooks;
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
    // Held work not yet run keeps its place ahead of what comes now. After a
    // wait, work that comes at the level of the handler that waited is that
    // handler's own (its save's echo) or comes after it returned: it runs;
    // inside a loop it opened since (its "saved" box) it is held.
    const bool afterWaitInAFollowUp = g_waitGateReturnLevel >= 0 && LoopLevel() > g_waitGateReturnLevel;
    if (g_waitGateDepth > 0 || afterWaitInAFollowUp || !g_waitGateHeld.empty()) {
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
    if (g_waitGateDepth++ == 0 && g_waitGateReturnLevel < 0) {
        g_waitGateHandlerLevel = LoopLevel();
        g_waitGateModalBefore = ShownModalWindows();
    }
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
    // wait: tried again once that loop has ended and the handler returned.
    if (InFollowUp()) {
        RetryLater();
        return;
    }
    g_waitGateReturnLevel = -1;
    g_waitGateFollowUp = nullptr;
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

// A loop's end has no signal of its own: the gate looks again while a
// follow-up box or dialog stays open.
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
