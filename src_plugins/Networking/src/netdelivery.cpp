// Queued delivery of received records. Deleting this object drops what is
// still queued, so no call reaches the module after it is unloaded.
#include "netdelivery.h"

#include "waitgate.h"

#include <QString>

#include <cstring>

CNetDelivery::CNetDelivery(PFN_BUS_SEND busSend) : m_busSend(busSend)
{
}

// A save waiting on the interface thread holds the record until it has ended.
void CNetDelivery::post(uint32_t flags, const QByteArray &payload, bool hasData)
{
    CWaitGate::Post(this, [this, flags, payload, hasData] { deliver(flags, payload, hasData); });
}

void CNetDelivery::deliver(uint32_t flags, const QByteArray &payload, bool hasData)
{
    const char *data = hasData ? payload.constData() : nullptr;
    uint32_t len = hasData ? static_cast<uint32_t>(payload.size()) : 0;
    if ((flags & NET_FLAG_ADDRESSED) && len > NET_ID_FIELD_SIZE) {
        if (!isForLoggedInUser(payload))
            return;
        data += NET_ID_FIELD_SIZE;
        len -= NET_ID_FIELD_SIZE;
    }
    NET_RECORD record {flags, data, len};
    BusSend<PM_NET_RECEIVED>(m_busSend, &record, 0);
}

bool CNetDelivery::isForLoggedInUser(const QByteArray &payload) const
{
    QString userId;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    // The field need not hold a NUL: read at most its 34 bytes.
    const QByteArray field(payload.constData(), static_cast<qsizetype>(strnlen(payload.constData(), NET_ID_FIELD_SIZE)));
    return field == userId.toUtf8();
}
