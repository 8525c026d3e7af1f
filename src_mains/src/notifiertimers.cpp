/*
 * Keeps one timer per id, created on the first Start and reused afterwards, and passes each
 * timeout with its id to the tick callback.
 */
#include "notifiertimers.h"

#include <QTimer>

CNotifierTimers::~CNotifierTimers()
{
    qDeleteAll(m_timers);
}

void CNotifierTimers::Start(int id, int ms)
{
    QTimer *&timer = m_timers[id];
    if (!timer) {
        // Created without a parent, so the destructor has to delete it.
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, id] { Fire(id); });
    }
    timer->start(ms);
}

void CNotifierTimers::Stop(int id)
{
    // value() gives null for an id never started and adds no entry.
    if (QTimer *timer = m_timers.value(id))
        timer->stop();
}
