// Hands records received on the socket thread to the user-interface thread,
// in arrival order, where they go to every module as PM_NET_RECEIVED with
// b = 0, after any save that waits there (CWaitGate). Records addressed to
// one user are checked there too.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QObject>

class CNetDelivery : public QObject {
public:
    explicit CNetDelivery(PFN_BUS_SEND busSend);

    // Any thread; the copy is delivered later on this object's thread.
    void post(uint32_t flags, const QByteArray &payload, bool hasData);

private:
    void deliver(uint32_t flags, const QByteArray &payload, bool hasData);
    bool isForLoggedInUser(const QByteArray &payload) const;

    PFN_BUS_SEND m_busSend;
};
