/*
 * Both functions forward their arguments unchanged, one as a workstation record sent over the bus,
 * the other as an operation log line whose success is returned.
 */
#include "chargeevents.h"

#include "logline.h"

void AnnounceChargeChange(PFN_BUS_SEND busSend, uint16_t code, const QByteArray &data)
{
    // The record points into data's buffer instead of copying it, so data must stay alive and
    // unchanged until the send returns.
    NET_RECORD record{code, data.constData(), static_cast<uint32_t>(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

bool LogChargeChange(PFN_BUS_SEND busSend, const char *action, const char *object, const QString &id,
                     const QString &note, uint16_t token, IDbRecordset *connection)
{
    return WriteLogLine(busSend, connection, action, object, id, note, token);
}
