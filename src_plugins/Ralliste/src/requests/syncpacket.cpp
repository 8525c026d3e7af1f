/*
 * Builds the byte strings that go out with synchronisation requests and picks key, kind and result
 * out of the replies. The builders write integers through AppendLe, and PushData starts from
 * Texts, so both ends can count on one layout. The readers copy the key out of the buffer and hand
 * back an empty optional when the data does not fit, which a caller tests before using a reply. No
 * state is kept between calls.
 */
#include "syncpacket.h"

#include <cstring>

namespace SyncPacket {

namespace {

void AppendLe(QByteArray &bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint16_t ReadU16(const char *data)
{
    // The casts stop a negative char from spreading its sign: bytes FE 01 give 0x01FE, not 0xFFFE.
    return static_cast<uint16_t>(static_cast<uint8_t>(data[0]) | (static_cast<uint8_t>(data[1]) << 8));
}

} // namespace

QByteArray Query(const QByteArray &key, uint16_t kind)
{
    QByteArray bytes(kQueryKeyField, '\0');
    // At most 33 key bytes go into the zeroed field, so its last byte stays NUL and the kind lands
    // at offset 34.
    std::memcpy(bytes.data(), key.constData(), qMin<qsizetype>(key.size(), kQueryKeyField - 1));
    AppendLe(bytes, kind, 2);
    return bytes;
}

QByteArray Texts(std::initializer_list<QByteArray> texts)
{
    QByteArray bytes;
    for (const QByteArray &text : texts) {
        bytes.append(text);
        bytes.append('\0');
    }
    return bytes;
}

QByteArray PushData(const QByteArray &id, const QByteArray &key, int32_t value, const QByteArray &text)
{
    QByteArray bytes = Texts({id, key});
    AppendLe(bytes, static_cast<uint32_t>(value), 4);
    bytes.append(text);
    bytes.append('\0');
    return bytes;
}

QByteArray Resend(int32_t code, const QByteArray &recordId)
{
    QByteArray bytes;
    AppendLe(bytes, static_cast<uint32_t>(code), 4);
    bytes.append(recordId);
    return bytes;
}

std::optional<Reply> ReadReply(const char *data, uint32_t len, bool withResult)
{
    if (!data)
        return std::nullopt;
    const void *nul = std::memchr(data, '\0', len);
    if (!nul)
        return std::nullopt;
    const uint32_t keyLength = static_cast<uint32_t>(static_cast<const char *>(nul) - data);
    Reply reply;
    reply.key = QByteArray(data, keyLength);
    if (withResult) {
        // Key, NUL and two result bytes must fit: a 5-byte key needs 8 bytes, and its result is
        // read at offset 6.
        if (keyLength + 3 > len)
            return std::nullopt;
        reply.result = ReadU16(data + keyLength + 1);
    }
    return reply;
}

std::optional<Reply> ReadQueryReply(const char *data, uint32_t len)
{
    if (!data || len < kQueryReplyLength)
        return std::nullopt;
    // Limited to the key field, the search for the NUL cannot run on into the kind or the result.
    std::optional<Reply> reply = ReadReply(data, kQueryKeyField, false);
    if (!reply)
        return std::nullopt;
    reply->kind = ReadU16(data + kQueryKeyField);
    reply->result = ReadU16(data + kQueryLength);
    return reply;
}

} // namespace SyncPacket
