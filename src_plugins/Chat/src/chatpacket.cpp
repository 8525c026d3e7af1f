/*
 * Packs and unpacks the chat records: fixed-width id fields in front, then UTF-8 text that runs to
 * the record's end. The builders take their ids through IdField, so Read finds the NUL it insists
 * on.
 */
#include "chatpacket.h"

#include <cstring>

namespace {

// Id fields longer than 33 bytes are cut, so that the NUL always fits.
QByteArray IdField(const QString &id)
{
    // The rest of the field is filled with NULs: "P1" becomes 2 bytes and 32 NULs.
    QByteArray field = ChatPacket::CutUtf8(id, NET_ID_FIELD_SIZE - 1);
    field.resize(NET_ID_FIELD_SIZE, '\0');
    return field;
}

} // namespace

namespace ChatPacket {

bool Read(const NET_RECORD &record, Received *out)
{
    if (!record.data || record.len <= NET_ID_FIELD_SIZE)
        return false;
    const char *data = static_cast<const char *>(record.data);
    const size_t idBytes = strnlen(data, NET_ID_FIELD_SIZE);
    // strnlen returning the full 34 means that the field holds no NUL.
    if (idBytes == NET_ID_FIELD_SIZE)
        return false;
    out->id = QString::fromUtf8(data, qsizetype(idBytes));
    out->text = QString::fromUtf8(data + NET_ID_FIELD_SIZE, qsizetype(record.len - NET_ID_FIELD_SIZE));
    return true;
}

QByteArray CutUtf8(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // bytes[end] is the first byte to be dropped. Cutting "我知", 6 bytes, to 4 starts on a
    // continuation byte, steps back to 3 and leaves "我" whole.
    int end = maxBytes;
    // Back off over continuation bytes to the lead byte of the cut character.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

QByteArray OnlineAnswer(const QString &userId, const QString &name)
{
    const QByteArray nameBytes = name.toUtf8();
    // With the 34-byte id field a name of 93 bytes still fits, making 127; one of 94 does not.
    if (NET_ID_FIELD_SIZE + uint32_t(nameBytes.size()) >= kOnlineLimit)
        return {};
    return IdField(userId) + nameBytes;
}

QByteArray PublicLine(const QString &senderId, const QByteArray &text)
{
    return IdField(senderId) + text;
}

QByteArray PrivateLine(const QString &toId, const QString &senderId, const QByteArray &text)
{
    return IdField(toId) + IdField(senderId) + text;
}

} // namespace ChatPacket
