// Creation and step-by-step upgrade of the appointment tables (booking,
// booking_item, schedule), and the repair pass that fills the start and end
// of recent appointments kept in the old hour-and-span columns.
#pragma once

#include "bus.h"

#include <QDate>

namespace BookingSchema {

// The version each table is registered with: the last step that still exists.
int RegisteredVersion(const char *table);
bool IsBookingTable(const char *table);
// Runs the steps of that table (name in any letter case) from version on and
// returns the version reached; an unknown table keeps its version.
int Upgrade(IDbRecordset *recordset, const char *table, int version);

// Writes begin and end of the rows dated on or after cutOff from their old
// columns; onlyEmpty limits it to rows whose begin was never filled.
void ConvertTimes(IDbRecordset *recordset, const QDate &cutOff, bool onlyEmpty);

} // namespace BookingSchema
