// Reading and storing one appointment for the booking dialog, each on a
// recordset of its own.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

class CBookingRecord;

namespace BookingStore {

// ChangedElsewhere: the row was changed or deleted at another desk since it
// was loaded; PatientGone: its patient was deleted meanwhile. Nothing was
// written.
enum class Result { NoConnection, Failed, ChangedElsewhere, PatientGone, Done };
constexpr char kPatientGone[] = "该患者已被删除，无法进行保存操作！";

// The stored appointment of that id into record, detached.
Result Load(PFN_BUS_SEND busSend, const QString &id, CBookingRecord &record);
// Insert for a new appointment, else the columns changed since the load,
// on condition that another desk has not changed them meanwhile. A
// registered patient is read under a shared lock in the same transaction,
// so a deletion of the patient either comes first and refuses the save or
// waits for it (and then takes the appointment along).
Result Save(PFN_BUS_SEND busSend, CBookingRecord &record, bool isNew);
// The record once per doctor, each row with an id of its own, all or none,
// with the same check of the patient; ids gets them in the doctors' order
// once they are stored.
Result InsertForDoctors(PFN_BUS_SEND busSend, CBookingRecord &record, const QStringList &doctors, QStringList *ids);

} // namespace BookingStore
