// Changes other modules cause in table booking: the appointments of a
// deleted patient (or one appointment the views delete) go with a broadcast
// and a log entry; a patient registering at the front desk marks the day's
// appointments as kept.
#pragma once

#include "bookingstore.h"
#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CBookingItemCache;

namespace BookingChanges {

// The record of a deleted or added appointment: the id in 34 NUL-padded
// bytes, then begin and its NUL; the length leaves the NUL out.
QByteArray AppointmentRecord(const QString &id, const QString &begin);

// The id field of an added, changed or deleted appointment's record, read
// no further than the record's length.
QString AppointmentId(const NET_RECORD &record);

// The broadcast of an added, changed or deleted appointment.
void Announce(PFN_BUS_SEND busSend, uint16_t code, const QString &id, const QString &begin);

// The one appointment id, announced to its patient by text message; true
// when deleted.
bool DeleteBookings(PFN_BUS_SEND busSend, CBookingItemCache &items, const char *id);
// Every appointment of a deleted patient (patientName names him: his own row
// is gone) with their log lines in one transaction, all or none (database
// work only; no text message); announce: their records, for AnnounceDeleted.
bool DeletePatientBookings(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                           QList<QByteArray> &announce);
void AnnounceDeleted(PFN_BUS_SEND busSend, const QList<QByteArray> &records);
// The one appointment: announced, logged and its patient told only when
// this call removed the row; ChangedElsewhere when it was already gone.
BookingStore::Result DeleteBooking(PFN_BUS_SEND busSend, CBookingItemCache &items, const QString &id);

// DeleteBooking in three steps, for a window that waits for the database
// off the interface thread: the row read and named (names asked here), then
// the row deleted with its log line in one transaction (no other bus
// message; row becomes the row as deleted), then, when that removed it, the
// broadcast and patient's text.
struct DeletedBooking {
    QString patient, name, doctor, begin, aim, mobile, section;
    QString patientName, doctorName, aimNames;
};
DeletedBooking ReadForDeletion(PFN_BUS_SEND busSend, CBookingItemCache &items, const QString &id);
BookingStore::Result DeleteStored(PFN_BUS_SEND busSend, const QString &id, DeletedBooking &row);
void TellDeleted(PFN_BUS_SEND busSend, const QString &id, const DeletedBooking &row);

// The local echo of a front-desk registration: today's appointments of its
// patient are no longer missed. False when no recordset could be had.
bool MarkArrived(PFN_BUS_SEND busSend, const NET_RECORD &record);

} // namespace BookingChanges
