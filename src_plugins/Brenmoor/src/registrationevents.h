// The workstation records a registration sends, in the fixed layouts other
// workstations read: zero-filled buffers of NUL-terminated texts in slots.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QString>

namespace RegistrationEvents {

// 20503: id, doctor, patient, wished doctor (34 each), registration time (20), purposes.
QByteArray RegistrationChanged(const QString &id, const QString &doctor, const QString &patient,
                               const QString &favorit, const QString &startTime, const QString &aim);
// 20499: patient id, first doctor (34 each), first date YYYYMMDD.
QByteArray FirstVisitChanged(const QString &patient, const QString &doctor, const QString &date);
// 20496: patient id (34), then the new patient's last doctor.
QByteArray PatientAdded(const QString &patient, const QString &lastDoctor);
// Chat notice: addressee, sender (34 each), text; empty when it would not fit 256 bytes.
QByteArray DoctorNotice(const QString &addressee, const QString &sender, const QString &text);

// PM_NET_SEND of one record.
void Send(uint32_t flags, const QByteArray &data);
// PM_LOG_WRITE of one operation-log entry.
void WriteLog(const char *oper, const char *object, const QString &objectId, const QString &note, uint16_t token);
// A new row id from the database module (empty when nobody answers).
QString NewRowId();

} // namespace RegistrationEvents
