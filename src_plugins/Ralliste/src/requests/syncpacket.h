// The payloads of the synchronisation's workstation records: what goes out
// with a request and what is read from its reply. Integers little-endian;
// every text is followed by one NUL, counted in the length.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace SyncPacket {

constexpr int kQueryKeyField = 34;   // key and its NUL, NUL-padded
constexpr int kQueryLength = 36;
constexpr int kQueryReplyLength = 38;

QByteArray Query(const QByteArray &key, uint16_t kind);
// id, then each text with its NUL.
QByteArray Texts(std::initializer_list<QByteArray> texts);
// id, key, the 4 value bytes, text.
QByteArray PushData(const QByteArray &id, const QByteArray &key, int32_t value, const QByteArray &text);

// A queue row asked again: the event code's 4 bytes, then the record id
// without its NUL.
QByteArray Resend(int32_t code, const QByteArray &recordId);

struct Reply {
    QByteArray key;       // the leading NUL-terminated text
    uint16_t kind = 0;    // query replies: u16 at 34
    uint16_t result = 0;  // u16 after the key (query replies: at 36)
};

// Nothing when the data is too short: the leading text must end inside it,
// and withResult asks for the two bytes after it.
std::optional<Reply> ReadReply(const char *data, uint32_t len, bool withResult);
std::optional<Reply> ReadQueryReply(const char *data, uint32_t len);

} // namespace SyncPacket
