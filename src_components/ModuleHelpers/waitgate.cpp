// See waitgate.h.
#include "waitgate.h"

#include <QCoreApplication>

#include <deque>

namespace {
int g_waitGateDepth = 0;
std::deque<std::function<void()>> g_waitGateHeld;
} // namespace

bool CWaitGate::Waiting()
{
    return g_waitGateDepth > 0;
}

void CWaitGate::Defer(std::function<void()> work)
{
    // Held work not yet run keeps its place ahead of what comes now.
    if (g_waitGateDepth > 0 || !g_waitGateHeld.empty()) {
        g_waitGateHeld.push_back(std::move(work));
        return;
    }
    work();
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
