// The kept summary of the appointments: how many a doctor has on a day (the
// day of begin), missed or not (missed other than 0), with a patient or not.
// A year's counts read days, not every appointment. Triggers on booking keep
// it in the writer's own transaction, whichever writer it is.
#pragma once

#include "bus.h"

#include <QString>

namespace DayBookings {

// Makes the table and its triggers and fills it: the upgrade step.
bool Install(IDbRecordset *recordset);
// Makes missing triggers again and rebuilds (the login after a restore).
bool Rearm(IDbRecordset *recordset);
// Counts it anew from the appointments in one transaction (the repair).
bool Rebuild(IDbRecordset *recordset);
// The summary as the appointments give it now, in the table's column order.
QString RebuiltRows();

} // namespace DayBookings
