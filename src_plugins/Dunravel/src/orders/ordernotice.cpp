// See ordernotice.h.
#include "ordernotice.h"

#include "logline.h"

namespace OrderNotice {

namespace {

// Packs, reads and sends the payloads by which desks tell each other of order changes, and passes
// on log lines. Pack and Field must agree on the layout: fixed fields padded with zero bytes, then
// an unpadded tail. Text ends at the first zero byte or at the end of its field.
QString ReadText(const char *from, qsizetype size)
{
    const qsizetype end = QByteArrayView(from, size).indexOf('\0');
    return QString::fromUtf8(from, end < 0 ? size : end);
}

} // namespace

QByteArray Pack(const QStringList &fixed, const QString &tail)
{
    QByteArray payload;
    for (const QString &text : fixed) {
        // Cutting at one byte less than the field leaves room for at least one zero byte, so 40
        // bytes are shortened to 33 in a 34-byte field.
        QByteArray field = text.toUtf8().left(NET_ID_FIELD_SIZE - 1);
        field.append(QByteArray(NET_ID_FIELD_SIZE - field.size(), '\0'));
        payload += field;
    }
    return payload + tail.toUtf8();
}

QString Field(const NET_RECORD &record, int n, int fixedCount)
{
    if (!record.data)
        return {};
    const auto *bytes = static_cast<const char *>(record.data);
    const qsizetype start = qsizetype(n) * NET_ID_FIELD_SIZE;
    // A payload too short to reach field n gives an empty text.
    if (start >= qsizetype(record.len))
        return {};
    // With one fixed field, field 0 spans at most 34 bytes and field 1 runs from byte 34 to the
    // end.
    const qsizetype size = n < fixedCount ? qMin<qsizetype>(NET_ID_FIELD_SIZE, record.len - start) : record.len - start;
    return ReadText(bytes + start, size);
}

void Announce(PFN_BUS_SEND busSend, uint16_t event, const QByteArray &payload)
{
    // The record points into payload, which must stay alive during the send.
    NET_RECORD record{event, payload.constData(), uint32_t(payload.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

bool Log(PFN_BUS_SEND busSend, const char *action, const QString &orderId, const QString &note, uint16_t token,
         IDbRecordset *connection)
{
    return WriteLogLine(busSend, connection, action, "加工单", orderId, note, token);
}

} // namespace OrderNotice
