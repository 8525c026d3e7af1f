// Writing queued messages into the outbox table notemsg, as the bus service
// and the compose dialog both do.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

namespace SmsOutbox {

constexpr const char *kDateFormat = "yyyy-MM-dd HH:mm";

// One recipient entry of the Number column: "name(mobile);".
QString Entry(const QString &name, const QString &mobile);

// Inserts one queued row (Box "Send") with a new id; false when the insert failed.
bool Insert(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &text, const QString &number,
            const QString &date);

} // namespace SmsOutbox

// One recipient of the compose window.
struct SmsRecipientRow {
    QString name;
    QString mobile;
    QString salutation;   // replaces <Call>
    QString bookingTime;  // replaces <DateTime>
    QString doctor;       // replaces <DoctorName>
};

namespace SmsOutbox {

// A text with a recipient tag becomes one row per recipient with the tags
// replaced; otherwise one row names every recipient. Stops at the first
// failed insert (rows written before it stay); false then.
bool WriteComposed(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QList<SmsRecipientRow> &recipients,
                   const QString &text, const QString &hospital, const QString &phone, const QString &date);

} // namespace SmsOutbox
