// See slidarecord.h.
#include "slidarecord.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <vector>

namespace {

using SlidaField = QString SLIDA_RECORD::*;

// Translates between SLIDA_RECORD and the byte form of the mailbox records. Tables of member
// pointers fix the order of fields for each kind: Encode walks one to write N, A or X, and Decode
// walks another, with widths, to read M or N. RecordLength reads back the length that Encode
// stores in the first two bytes, which lets a caller cut one record out of a mailbox before
// decoding it.
const std::vector<SlidaField> kSlidaFieldsN = {
    &SLIDA_RECORD::name, &SLIDA_RECORD::recordNo, &SLIDA_RECORD::birthDate, &SLIDA_RECORD::patientId,
    &SLIDA_RECORD::sex, &SLIDA_RECORD::doctor, &SLIDA_RECORD::fromStation, &SLIDA_RECORD::toStation,
};
const std::vector<SlidaField> kSlidaFieldsA = {
    &SLIDA_RECORD::name, &SLIDA_RECORD::recordNo, &SLIDA_RECORD::birthDate, &SLIDA_RECORD::patientId,
    &SLIDA_RECORD::workstation, &SLIDA_RECORD::date, &SLIDA_RECORD::time, &SLIDA_RECORD::fromStation,
    &SLIDA_RECORD::toStation,
};
// Fields carry no names on disk, only their position, so moving or dropping an entry shifts the
// meaning of those after it.
const std::vector<SlidaField> kSlidaFieldsX = {
    &SLIDA_RECORD::requestId, &SLIDA_RECORD::name, &SLIDA_RECORD::recordNo, &SLIDA_RECORD::birthDate,
    &SLIDA_RECORD::patientId, &SLIDA_RECORD::sex, &SLIDA_RECORD::pregnancy, &SLIDA_RECORD::imageType,
    &SLIDA_RECORD::note, &SLIDA_RECORD::workstation, &SLIDA_RECORD::date, &SLIDA_RECORD::time,
    &SLIDA_RECORD::fromStation, &SLIDA_RECORD::toStation,
};

struct ReadField {
    SlidaField field;   // null: read past, not kept
    // Counts the closing zero byte, so at most width - 1 bytes are kept.
    int width;
};
// The entries without a member hold a place in the sequence; without them imageFile would receive
// the field before it.
const std::vector<ReadField> kSlidaReadM = {
    {&SLIDA_RECORD::name, 33}, {&SLIDA_RECORD::recordNo, 33}, {&SLIDA_RECORD::birthDate, 12},
    {&SLIDA_RECORD::patientId, 21}, {&SLIDA_RECORD::imageType, 5}, {&SLIDA_RECORD::date, 12},
    {&SLIDA_RECORD::time, 10}, {nullptr, 15}, {&SLIDA_RECORD::imageFile, 255}, {&SLIDA_RECORD::fromStation, 255},
    {&SLIDA_RECORD::toStation, 255}, {nullptr, 11},
};
const std::vector<ReadField> kSlidaReadN = {
    {&SLIDA_RECORD::name, 33}, {&SLIDA_RECORD::recordNo, 33}, {&SLIDA_RECORD::birthDate, 12},
    {&SLIDA_RECORD::patientId, 21}, {&SLIDA_RECORD::sex, 5}, {&SLIDA_RECORD::doctor, 15},
    {&SLIDA_RECORD::fromStation, 255}, {&SLIDA_RECORD::toStation, 255},
};

constexpr int kSlidaFieldMaxBytes = 127;

// GB18030 bytes of the text, whole characters only, at most 127.
QByteArray SlidaFieldBytes(const QString &text)
{
    QStringEncoder encoder("GB18030");
    QByteArray bytes = encoder(text);
    if (bytes.size() <= kSlidaFieldMaxBytes)
        return bytes;
    QByteArray cut;
    // Cutting the encoded bytes directly could split a character, so whole characters are added
    // while they fit. A surrogate pair is encoded as one piece. Example: 64 Chinese characters of
    // 2 bytes each make 128 bytes; 63 of them, 126 bytes, are kept.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder one("GB18030");
        const QByteArray piece = one(text.mid(i, width));
        if (cut.size() + piece.size() > kSlidaFieldMaxBytes)
            break;
        cut += piece;
        i += width;
    }
    return cut;
}

const std::vector<SlidaField> *SlidaWriteFields(char kind)
{
    switch (kind) {
    case 'N':
        return &kSlidaFieldsN;
    case 'A':
        return &kSlidaFieldsA;
    case 'X':
        return &kSlidaFieldsX;
    default:
        return nullptr;
    }
}

} // namespace

namespace SlidaFormat {

QByteArray Encode(const SLIDA_RECORD &record, char kind)
{
    const std::vector<SlidaField> *fields = SlidaWriteFields(kind);
    if (!fields)
        return {};
    // Two bytes are held for the length, known only at the end. An N record with eight empty
    // fields has 4 + 8 + 2 = 14 bytes and starts with 0E 00.
    QByteArray bytes(2, '\0');
    bytes.append(kind).append('\0');
    for (SlidaField field : *fields)
        bytes.append(SlidaFieldBytes(record.*field)).append('\0');
    bytes.append("\r\n");
    const auto length = static_cast<quint16>(bytes.size());
    bytes[0] = static_cast<char>(length & 0xFF);
    bytes[1] = static_cast<char>(length >> 8);
    return bytes;
}

SLIDA_RECORD Decode(const QByteArray &bytes)
{
    SLIDA_RECORD record;
    if (bytes.size() < 4)
        return record;
    record.kind = bytes[2];
    const std::vector<ReadField> *fields = record.kind == 'M' ? &kSlidaReadM : record.kind == 'N' ? &kSlidaReadN : nullptr;
    if (!fields)
        return record;
    const qsizetype end = bytes.size() - 2;   // before CR LF
    qsizetype at = 4;
    for (const ReadField &entry : *fields) {
        // A record with fewer fields than the table leaves the remaining members empty.
        if (at >= end)
            break;
        qsizetype zero = bytes.indexOf('\0', at);
        if (zero < 0 || zero > end)
            zero = end;
        // Only the kept text is limited by the width; reading goes on after the real zero byte. A
        // patientId of 25 bytes keeps 20, and the next field still starts in the right place.
        const qsizetype taken = std::min<qsizetype>(zero - at, entry.width - 1);
        if (entry.field) {
            QStringDecoder decoder("GB18030");
            record.*entry.field = decoder(bytes.mid(at, taken));
        }
        at = zero + 1;
    }
    return record;
}

int RecordLength(const QByteArray &mailbox)
{
    if (mailbox.size() < 2)
        return -1;
    // The casts stop a byte above 127 from counting as negative where char is signed. The bytes 2C
    // 01 give 44 + 256 = 300.
    return static_cast<quint8>(mailbox[0]) | (static_cast<quint8>(mailbox[1]) << 8);
}

} // namespace SlidaFormat
