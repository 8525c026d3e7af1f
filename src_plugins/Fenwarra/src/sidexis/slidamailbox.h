// The two SIDEXIS mailbox files as shared files: SIDEXIS and this workstation
// each hold an exclusive flock while they touch one, and every open is tried
// 5 times 200 ms apart, so a file briefly held by the other side delays a
// step and does not fail it. Neither file is ever created here.
#pragma once

#include "slidarecord.h"

#include <QByteArray>
#include <QString>

namespace SlidaMailbox {

// Appends the bytes at the end of the command file; false when it could not
// be opened and locked in 5 attempts, or the write failed.
enum class AppendResult { Written, NotOpened, WriteFailed };
AppendResult Append(const QString &path, const QByteArray &bytes);

enum class PollResult {
    Nothing,     // no mailbox, locked in every attempt, or empty
    Taken,       // the first record is out of the file and in record
    Emptied,     // a first record without its terminators or with a length no record has: the file emptied, its bytes kept in <path>.bad
    Waiting,     // a record not complete yet: the file is left for the next poll
};
// Takes the first record out of the local mailbox under one lock in one
// open: read, truncate, write back everything after it.
PollResult TakeFirst(const QString &path, SLIDA_RECORD &record);

// The folder of a mailbox path: up to and including its last "/" or "\";
// empty without either.
QString Folder(const QString &path);

} // namespace SlidaMailbox
