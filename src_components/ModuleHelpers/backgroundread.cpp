// See backgroundread.h.
#include "backgroundread.h"

#include "waitgate.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <thread>

namespace {
std::atomic<int> g_backgroundReadWorkers{0};
} // namespace

int CBackgroundRead::WorkersRunning()
{
    return g_backgroundReadWorkers;
}

CBackgroundRead::CBackgroundRead()
    : m_link(std::make_shared<Link>(Link{this}))
{
}

CBackgroundRead::~CBackgroundRead()
{
    // A worker still reading finds nobody to deliver to.
    m_link->owner = nullptr;
}

bool CBackgroundRead::Start(std::function<Apply()> read)
{
    if (m_busy)
        return false;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    m_busy = true;
    ++g_backgroundReadWorkers;
    const QPointer<QCoreApplication> receiver(app);
    std::thread([link = m_link, receiver, read = std::move(read)]() mutable {
        Apply apply = read();
        read = nullptr;
        if (receiver)
            QMetaObject::invokeMethod(
                receiver.data(),
                [link, apply = std::move(apply)] {
                    if (link->owner)
                        link->owner->Deliver(apply);
                },
                Qt::QueuedConnection);
        --g_backgroundReadWorkers;
    }).detach();
    return true;
}

void CBackgroundRead::Deliver(Apply apply)
{
    // A save's wait may be running: the result waits for its end, and for
    // an owner that is still there.
    CWaitGate::Defer([link = m_link, apply = std::move(apply)] {
        if (!link->owner)
            return;
        link->owner->m_busy = false;
        if (apply)
            apply();
    });
}
