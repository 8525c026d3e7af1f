// See backgroundread.h.
#include "backgroundread.h"

#include "waitgate.h"

#include <QObject>
#include <QPointer>

CBackgroundRead::CBackgroundRead()
    : m_receiver(std::make_unique<QObject>())
{
}

CBackgroundRead::~CBackgroundRead()
{
    if (m_worker.joinable())
        m_worker.join();
    // Deleting the receiver drops a result still queued for it.
    m_receiver.reset();
}

bool CBackgroundRead::Start(std::function<Apply()> read)
{
    if (m_busy)
        return false;
    if (m_worker.joinable())
        m_worker.join();   // the previous read, already delivered
    m_busy = true;
    QObject *receiver = m_receiver.get();
    m_worker = std::thread([this, receiver, read = std::move(read)] {
        Apply apply = read();
        QMetaObject::invokeMethod(receiver, [this, apply = std::move(apply)] { Deliver(apply); }, Qt::QueuedConnection);
    });
    return true;
}

void CBackgroundRead::Deliver(Apply apply)
{
    if (m_worker.joinable())
        m_worker.join();
    // A save's wait may be running: the result waits for its end, and for
    // an owner that is still there.
    QPointer<QObject> alive = m_receiver.get();
    CWaitGate::Defer([this, alive, apply = std::move(apply)] {
        if (!alive)
            return;
        m_busy = false;
        if (apply)
            apply();
    });
}
