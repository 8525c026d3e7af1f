// The kept summary of the appointments: how many a doctor has on a day (the
// day of begin), missed or not (missed other than 0), with a patient or not.
// A year's counts read days, not every appointment. Triggers on booking keep
// it in the writer's own transaction, whichever writer it is.
#pragma once

#include "keptsummary.h"

namespace DayBookings {

// Its table, triggers and rebuild: the upgrade step, the login's rearm, the repair.
const KeptSummary::Definition &Summary();

} // namespace DayBookings
