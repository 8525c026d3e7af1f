// The records of the SIDEXIS mailbox files: a 16-bit little-endian length,
// the kind letter, a zero byte, the kind's fields each ended by a zero byte,
// then CR LF. Text is GB18030 on disk both ways.
#pragma once

#include <QByteArray>
#include <QString>

struct SLIDA_RECORD {
    char kind = 0;
    QString patientId;
    QString name;
    QString recordNo;
    QString birthDate;   // DD.MM.YYYY
    QString sex;         // "M" or "F"
    QString requestId;
    QString pregnancy;   // "P" or "N"
    QString imageType;
    QString note;
    QString workstation;
    QString date;        // DD.MM.YYYY
    QString time;        // HH:MM:SS
    QString fromStation;
    QString toStation;
    QString doctor;
    QString imageFile;   // M records: relative to the local mailbox's folder
};

namespace SlidaFormat {

// One record of kind 'N', 'A' or 'X' as written; its length field is the
// number of bytes written. A field is cut to 127 bytes at a character boundary.
QByteArray Encode(const SLIDA_RECORD &record, char kind);

// The fields of an M or N record read from its bytes (length field to LF
// included); other kinds keep only their kind. A field without its zero
// byte within its width is cut at the width.
SLIDA_RECORD Decode(const QByteArray &bytes);

// The most bytes a record of any kind can take: fourteen fields of up to 255
// bytes each with their zero bytes, the head and CR LF. A length field above
// it is damage, never a record still being written.
constexpr int kMaximumRecord = 4 + 14 * 256 + 2;

// The length field at the start of a mailbox, unsigned (0 to 65535); -1 with
// fewer than 2 bytes.
int RecordLength(const QByteArray &mailbox);

} // namespace SlidaFormat
