// The three chat records between workstations and the login record the chat
// reads. Ids and names sit in 34-byte fields that hold their NUL; texts are
// UTF-8 without NUL, the record's length ending them. Received records are
// read only inside their length, and a field without its NUL drops the record.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QString>

namespace ChatPacket {

constexpr int kPublicTextBytes = 989;    // 1024-byte send buffer less the id field and the NUL
constexpr int kPrivateTextBytes = 955;   // ... less both id fields
constexpr uint32_t kOnlineLimit = 128;   // a presence answer stays below this

// An id and what follows it: a line's text, a colleague's name.
struct Received {
    QString id;
    QString text;
};

// The first field and the rest; false when the record is no longer than the
// field or the field holds no NUL.
bool Read(const NET_RECORD &record, Received *out);

// At most maxBytes of text's UTF-8, never ending inside a character.
QByteArray CutUtf8(const QString &text, int maxBytes);

// The answer to a presence query; empty when it would reach kOnlineLimit.
QByteArray OnlineAnswer(const QString &userId, const QString &name);
// A line to everybody and to one colleague; text already cut.
QByteArray PublicLine(const QString &senderId, const QByteArray &text);
QByteArray PrivateLine(const QString &toId, const QString &senderId, const QByteArray &text);

} // namespace ChatPacket
