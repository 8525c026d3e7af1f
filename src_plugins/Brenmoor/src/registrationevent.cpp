/*
 * Packs a registration event into a fixed buffer, unpacks received ones and sends them over the
 * bus. Write and Read share the same offsets, and ReadNetText keeps every field read within the
 * received length.
 */
#include "registrationevent.h"

#include "patientbus.h"

#include <cstring>

namespace {

// Copies at most width - 1 bytes and adds no NUL itself, so the target must be zeroed beforehand.
// A 34-byte field holds up to 33 bytes of UTF-8.
void Put(char *target, int width, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    memcpy(target, bytes.constData(), qMin<qsizetype>(bytes.size(), width - 1));
}

QString Take(const char *data, uint32_t len, int offset, int width)
{
    return ReadNetText(data, len, offset, width);
}

} // namespace

QString ReadNetText(const void *data, uint32_t len, int offset, int width)
{
    if (!data || offset < 0 || len <= uint32_t(offset))
        return QString();
    const char *text = static_cast<const char *>(data) + offset;
    // Limits the field to what arrived: with len 150, the time at 136 has 14 bytes left of its 20.
    const uint32_t room = qMin<uint32_t>(len - offset, uint32_t(width));
    return QString::fromUtf8(text, int(strnlen(text, room)));
}

uint32_t REGISTRATION_EVENT::Write(char (&buffer)[kRegEventSize]) const
{
    // Supplies the padding and the closing NUL that Put relies on.
    memset(buffer, 0, sizeof buffer);
    Put(buffer, NET_ID_FIELD_SIZE, registration);
    Put(buffer + kRegEventDoctor, NET_ID_FIELD_SIZE, doctor);
    Put(buffer + kRegEventPatient, NET_ID_FIELD_SIZE, patient);
    Put(buffer + kRegEventFavorit, NET_ID_FIELD_SIZE, favorit);
    Put(buffer + kRegEventTime, kRegEventAim - kRegEventTime, time);
    if (!withAim)
        return kRegEventAim;
    Put(buffer + kRegEventAim, kRegEventSize - kRegEventAim, aim);
    // The closing NUL is not counted: a 5-byte aim gives 161.
    return kRegEventAim + uint32_t(strlen(buffer + kRegEventAim));
}

REGISTRATION_EVENT REGISTRATION_EVENT::Read(const void *data, uint32_t len)
{
    REGISTRATION_EVENT event;
    if (!data)
        return event;
    const char *bytes = static_cast<const char *>(data);
    event.registration = Take(bytes, len, 0, NET_ID_FIELD_SIZE);
    event.doctor = Take(bytes, len, kRegEventDoctor, NET_ID_FIELD_SIZE);
    event.patient = Take(bytes, len, kRegEventPatient, NET_ID_FIELD_SIZE);
    event.favorit = Take(bytes, len, kRegEventFavorit, NET_ID_FIELD_SIZE);
    event.time = Take(bytes, len, kRegEventTime, kRegEventAim - kRegEventTime);
    event.aim = Take(bytes, len, kRegEventAim, kRegEventSize - kRegEventAim);
    // An empty aim also gives 156, so it reads back as no aim.
    event.withAim = len > uint32_t(kRegEventAim);
    return event;
}

void AnnounceRegistrationChanged(const REGISTRATION_EVENT &event)
{
    char buffer[kRegEventSize];
    const uint32_t len = event.Write(buffer);
    // The record points into the local buffer, so its data is valid only during this call.
    NET_RECORD record{NET_PATIENT_REGISTRATION_CHANGED, buffer, len};
    BusSend(PM_NET_SEND, reinterpret_cast<intptr_t>(&record), 0);
}
