// See waitgate.h.
#include "waitgate.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {
int g_waitGateDepth = 0;
std::deque<std::function<void()>> g_waitGateHeld;
// The modal windows and popups shown when the outermost wait began: held
// work may run under them, not under one the waiting handler opened after.
std::vector<QPointer<QWidget>> g_waitGateModalBefore;

// Calls back once when the watched window hides or goes.
class FollowUpWatch : public QObject {
public:
    FollowUpWatch(QWidget *window, std::function<void()> closed)
        : QObject(window)
        , m_closed(std::move(closed))
    {
        window->installEventFilter(this);
    }
    ~FollowUpWatch() override { Fire(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == parent())
            Fire();
        return QObject::eventFilter(watched, event);
    }

private:
    void Fire()
    {
        if (auto closed = std::exchange(m_closed, {}))
            closed();
    }

    std::function<void()> m_closed;
};
QPointer<FollowUpWatch> g_waitGateWatch;

bool ModalBeforeTheWait(QWidget *window)
{
    return std::find(g_waitGateModalBefore.begin(), g_waitGateModalBefore.end(), window) != g_waitGateModalBefore.end();
}

std::vector<QPointer<QWidget>> ShownModalWindows()
{
    std::vector<QPointer<QWidget>> shown;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return shown;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && (window->isModal() || window->windowType() == Qt::Popup))
            shown.emplace_back(window);
    return shown;
}

// A box, dialog or menu the handler that waited opened after its wait and
// still runs: held work waits for its end.
QWidget *OpenFollowUp()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget *window : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
        if (window && !ModalBeforeTheWait(window))
            return window;
    return nullptr;
}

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
    // Work held now runs when the handler that waits is back in the loop it
    // was called from.
    if (g_waitGateDepth++ == 0 && g_waitGateHeld.empty())
        g_waitGateModalBefore = ShownModalWindows();
}

CWaitGate::Hold::~Hold()
{
    if (--g_waitGateDepth == 0 && !g_waitGateHeld.empty())
        PostRunHeld();
}

// Queued: the handler that waited runs on until it returns or opens a loop
// of its own.
void CWaitGate::PostRunHeld()
{
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &CWaitGate::RunHeld, Qt::QueuedConnection);
}

void CWaitGate::RunHeld()
{
    if (g_waitGateDepth > 0)
        return;   // that wait's end runs it
    if (QWidget *followUp = OpenFollowUp()) {
        if (!g_waitGateWatch || g_waitGateWatch->parent() != followUp)
            g_waitGateWatch = new FollowUpWatch(followUp, &CWaitGate::PostRunHeld);
        return;
    }
    // A held piece that starts a wait of its own leaves the rest for that
    // wait's end.
    while (g_waitGateDepth == 0 && !g_waitGateHeld.empty()) {
        std::function<void()> work = std::move(g_waitGateHeld.front());
        g_waitGateHeld.pop_front();
        work();
    }
}
