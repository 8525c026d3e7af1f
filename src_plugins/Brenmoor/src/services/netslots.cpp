/*
 * Reads and builds the text fields of workstation records. FitNetText decides where a text is cut,
 * for slots and tails alike; NetRecordWithTail creates the record at its final size, and
 * NetSlotRecord then fills the slots in front of the tail.
 */
#include "netslots.h"

#include <algorithm>
#include <cstring>

QString ReadNetText(const void *data, uint32_t len, int offset, int width)
{
    if (!data || offset < 0 || len <= uint32_t(offset))
        return QString();
    const char *text = static_cast<const char *>(data) + offset;
    const uint32_t rest = len - uint32_t(offset);
    const uint32_t room = width > 0 ? std::min(rest, uint32_t(width)) : rest;
    // A text that fills its slot without a NUL ends at the slot's edge, not in the next field.
    return QString::fromUtf8(text, qsizetype(strnlen(text, room)));
}

QString ReadNetText(const NET_RECORD &record, int offset, int width)
{
    return ReadNetText(record.data, record.len, offset, width);
}

QString ReadNetText(const QByteArray &data, int offset, int width)
{
    return ReadNetText(data.constData(), uint32_t(data.size()), offset, width);
}

QByteArray FitNetText(const QString &text, int size)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() < size)
        return bytes;
    // For "ab中文" and size 5, cut starts at 4, inside the first Chinese character, and steps back
    // to 2, leaving "ab".
    int cut = std::max(size - 1, 0);
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

int PutNetText(QByteArray &record, int offset, int size, const QString &text)
{
    const QByteArray bytes = FitNetText(text, size);
    memcpy(record.data() + offset, bytes.constData(), size_t(bytes.size()));
    return int(bytes.size());
}

QByteArray NetRecordWithTail(int offset, const QString &tail, int extra)
{
    // FitNetText keeps a byte for a NUL that the tail does not need, hence the + 1: with a limit
    // of 100 and offset 40, 60 bytes fit.
    const QByteArray bytes = FitNetText(tail, int(NET_RECORD_MAX_LEN) - offset - extra + 1);
    QByteArray record(offset + int(bytes.size()) + extra, '\0');
    memcpy(record.data() + offset, bytes.constData(), size_t(bytes.size()));
    return record;
}

QByteArray NetSlotRecord(const QStringList &texts)
{
    if (texts.isEmpty())
        return QByteArray();
    const int leading = int(texts.size()) - 1;
    QByteArray record = NetRecordWithTail(leading * int(NET_ID_FIELD_SIZE), texts.last());
    for (int i = 0; i < leading; ++i)
        PutNetText(record, i * int(NET_ID_FIELD_SIZE), int(NET_ID_FIELD_SIZE), texts[i]);
    return record;
}
