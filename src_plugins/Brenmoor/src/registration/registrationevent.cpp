/*
 * Turns a registration event into the bytes of a network record and back, and sends it. Bytes and
 * Read must use the same offsets and widths, as the record carries no field names.
 */
#include "registrationevent.h"

#include "patientbus.h"

QByteArray REGISTRATION_EVENT::Bytes(RegEventLength rule) const
{
    // Without an aim the record is exactly 156 zeroed bytes; otherwise the aim follows at 156 and
    // the length grows with it.
    QByteArray data = rule == RegEventLength::NoAim
                          ? QByteArray(kRegEventAim, '\0')
                          : NetRecordWithTail(kRegEventAim, aim, rule == RegEventLength::AimAndTwo ? 2 : 0);
    PutNetText(data, 0, NET_ID_FIELD_SIZE, registration);
    PutNetText(data, kRegEventDoctor, NET_ID_FIELD_SIZE, doctor);
    PutNetText(data, kRegEventPatient, NET_ID_FIELD_SIZE, patient);
    PutNetText(data, kRegEventFavorit, NET_ID_FIELD_SIZE, favorit);
    // The time's width is the gap up to the aim, 156 - 136 = 20 bytes.
    PutNetText(data, kRegEventTime, kRegEventAim - kRegEventTime, time);
    return data;
}

REGISTRATION_EVENT REGISTRATION_EVENT::Read(const void *data, uint32_t len)
{
    REGISTRATION_EVENT event;
    event.registration = ReadNetText(data, len, 0, NET_ID_FIELD_SIZE);
    event.doctor = ReadNetText(data, len, kRegEventDoctor, NET_ID_FIELD_SIZE);
    event.patient = ReadNetText(data, len, kRegEventPatient, NET_ID_FIELD_SIZE);
    event.favorit = ReadNetText(data, len, kRegEventFavorit, NET_ID_FIELD_SIZE);
    event.time = ReadNetText(data, len, kRegEventTime, kRegEventAim - kRegEventTime);
    event.aim = ReadNetText(data, len, kRegEventAim, 0);
    return event;
}

void AnnounceRegistrationChanged(const REGISTRATION_EVENT &event, RegEventLength rule)
{
    SendNetRecord(NET_PATIENT_REGISTRATION_CHANGED, event.Bytes(rule));
}
