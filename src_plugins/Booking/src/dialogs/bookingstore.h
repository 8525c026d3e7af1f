// Reading and storing one appointment for the booking dialog, each on a
// recordset of its own.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

class CBookingRecord;

namespace BookingStore {

// ChangedElsewhere: the row was changed or deleted at another desk since it
// was loaded; PatientGone: its patient was deleted meanwhile; WorkerGone: a
// doctor it writes is gone or his rows are being moved to another. Nothing
// was written.
enum class Result { NoConnection, Failed, ChangedElsewhere, PatientGone, WorkerGone, Done };

// What the user is told of a save refused for its patient or a doctor;
// nullptr for any other result.
const char *GoneText(Result result);

// The stored appointment of that id into record, detached.
Result Load(PFN_BUS_SEND busSend, const QString &id, CBookingRecord &record);
// Insert for a new appointment, else the columns changed since the load,
// on condition that another desk has not changed them meanwhile. A
// registered patient is read under a shared lock in the same transaction,
// so a deletion of the patient either comes first and refuses the save or
// waits for it (and then takes the appointment along); a doctor written is
// read so too, so his replacement waits for the save or refuses it.
// lines: the appointment's log lines, written in the same transaction (the
// head office's copy is made from them); a line not written stores nothing.
struct LogLine {
    const char *oper;
    QString note;
    uint16_t token;
    QString domain; // the branch whose copy the line concerns, or empty
};
Result Save(PFN_BUS_SEND busSend, CBookingRecord &record, bool isNew, const QList<LogLine> &lines = {});
// The record once per doctor, each row with an id of its own, all or none,
// with the same check of the patient; ids gets them in the doctors' order
// once they are stored.
Result InsertForDoctors(PFN_BUS_SEND busSend, CBookingRecord &record, const QStringList &doctors, QStringList *ids);

} // namespace BookingStore
