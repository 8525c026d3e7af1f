/*
 * Builds the byte records a registration sends to other workstations and passes them, log entries
 * and id requests to the patient bus. The record builders first make the whole zeroed buffer with
 * WithTail, sized by the variable last text, then write the fixed slots into it with Put. Send
 * then wraps the finished bytes with their flags.
 */
#include "registrationevents.h"

#include "patientbus.h"

#include <cstring>

namespace {

constexpr int kSlot = NET_ID_FIELD_SIZE;

// At most size - 1 bytes of text, cut before a partial UTF-8 character.
QByteArray Fitting(const QString &text, int size)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() < size)
        return bytes;
    int cut = size - 1;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

// Never grows the buffer, so offset + size must lie inside it. The text takes at most size - 1
// bytes, which leaves a zero byte in the slot as its terminator.
void Put(QByteArray &buffer, int offset, int size, const QString &text)
{
    const QByteArray bytes = Fitting(text, size);
    memcpy(buffer.data() + offset, bytes.constData(), size_t(bytes.size()));
}

// The record's bytes: zero-filled slots, then the tail text at offset; the
// length ends at the tail text plus extra bytes.
QByteArray WithTail(int offset, const QString &tail, int extra)
{
    // The + 1 offsets the byte Fitting holds back, so offset + text + extra can reach
    // NET_RECORD_MAX_LEN but not pass it.
    const QByteArray bytes = Fitting(tail, int(NET_RECORD_MAX_LEN) - offset - extra + 1);
    QByteArray buffer(offset + int(bytes.size()) + extra, '\0');
    memcpy(buffer.data() + offset, bytes.constData(), size_t(bytes.size()));
    return buffer;
}

} // namespace

namespace RegistrationEvents {

QByteArray RegistrationChanged(const QString &id, const QString &doctor, const QString &patient,
                               const QString &favorit, const QString &startTime, const QString &aim)
{
    // The length counts two bytes past the purposes text (its NUL and one more).
    QByteArray data = WithTail(156, aim, 2);
    Put(data, 0, kSlot, id);
    Put(data, 34, kSlot, doctor);
    Put(data, 68, kSlot, patient);
    Put(data, 102, kSlot, favorit);
    Put(data, 136, 20, startTime);
    return data;
}

QByteArray FirstVisitChanged(const QString &patient, const QString &doctor, const QString &date)
{
    QByteArray data = WithTail(68, date, 0);
    Put(data, 0, kSlot, patient);
    Put(data, 34, kSlot, doctor);
    return data;
}

QByteArray PatientAdded(const QString &patient, const QString &lastDoctor)
{
    QByteArray data = WithTail(34, lastDoctor, 0);
    Put(data, 0, kSlot, patient);
    return data;
}

QByteArray DoctorNotice(const QString &addressee, const QString &sender, const QString &text)
{
    // Measured in UTF-8 bytes before WithTail could shorten it, so a long notice is refused, not
    // cut. The longest accepted text is 187 bytes, 255 with the two slots.
    if (68 + text.toUtf8().size() >= 256)
        return QByteArray();
    QByteArray data = WithTail(68, text, 0);
    Put(data, 0, kSlot, addressee);
    Put(data, 34, kSlot, sender);
    return data;
}

void Send(uint32_t flags, const QByteArray &data)
{
    // The record lives on the stack and borrows data's bytes, so its pointers hold only until Send
    // returns.
    NET_RECORD record{flags, data.isEmpty() ? nullptr : data.constData(), uint32_t(data.size())};
    BusSend(PM_NET_SEND, reinterpret_cast<intptr_t>(&record), 0);
}

void WriteLog(const char *oper, const char *object, const QString &objectId, const QString &note, uint16_t token)
{
    // Named locals keep the UTF-8 bytes alive through BusSend; constData() of a temporary would
    // dangle.
    const QByteArray id = objectId.toUtf8();
    const QByteArray text = note.toUtf8();
    LOG_RECORD log{oper, object, id.constData(), text.constData(), token};
    BusSend(PM_LOG_WRITE, reinterpret_cast<intptr_t>(&log), 0);
}

QString NewRowId()
{
    QString id;
    // The answer is written through this pointer, so the receiver must treat it as a QString.
    BusSend(PM_DB_NEW_ID, 0, reinterpret_cast<intptr_t>(&id));
    return id;
}

} // namespace RegistrationEvents
