/*
 * Fills a NET_RECORD or LOG_RECORD with pointers into local UTF-8 copies and passes it over the
 * bus, so a receiver must copy those bytes to keep them after the call.
 */
#include "storenotice.h"

void SendStoreRecord(PFN_BUS_SEND busSend, uint16_t code, const QString &id)
{
    const QByteArray data = id.toUtf8();
    NET_RECORD record{code, data.constData(), static_cast<uint32_t>(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

void WriteStoreLog(PFN_BUS_SEND busSend, const char *oper, const char *obj, const QString &id, const QString &note,
                   uint16_t code)
{
    const QByteArray objId = id.toUtf8();
    const QByteArray text = note.toUtf8();
    LOG_RECORD log{oper, obj, objId.constData(), text.constData(), code};
    BusSend<PM_LOG_WRITE>(busSend, &log, 0);
}
