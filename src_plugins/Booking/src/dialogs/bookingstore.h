// Reading and storing one appointment for the booking dialog, each on a
// recordset of its own.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

class CBookingRecord;

namespace BookingStore {

// ChangedElsewhere: the row was changed or deleted at another desk since it
// was loaded; nothing was written.
enum class Result { NoConnection, Failed, ChangedElsewhere, Done };

// The stored appointment of that id into record, detached.
Result Load(PFN_BUS_SEND busSend, const QString &id, CBookingRecord &record);
// Insert for a new appointment, else the columns changed since the load,
// on condition that another desk has not changed them meanwhile.
Result Save(PFN_BUS_SEND busSend, CBookingRecord &record, bool isNew);
// The record once per doctor, each row with an id of its own, all or none;
// ids gets them in the doctors' order once they are stored.
Result InsertForDoctors(PFN_BUS_SEND busSend, CBookingRecord &record, const QStringList &doctors, QStringList *ids);

} // namespace BookingStore
