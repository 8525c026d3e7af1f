// The day summary of the repayments of receipts not voided: one row per the
// repaid receipt's paid day x stored date x paid state x branch x doctor x
// item x category x finance category, with the repaid amounts and their count. Triggers on
// receipt and repayment keep it in the writer's own transaction, whichever
// writer it is; a year's repaid lines read days from it instead of every
// repayment finding its receipt.
#pragma once

#include "bus.h"
#include "keptsummary.h"

#include <QString>

namespace DayRepaid {

// Its table, triggers and rebuild: the upgrade step, the login's rearm, the repair.
const KeptSummary::Definition &Summary();

// Read under the name "receipt", as DayItems::From, with the same range
// (DayItems::DayRange) and staff (DayItems::Serves).
QString From();

} // namespace DayRepaid

// The repayments once under each of the receipt's other staff, as
// DayItems::Staff's lines, kept the same way.
namespace DayRepaid::Staff {

const KeptSummary::Definition &Summary();
// Read as DayItems::Staff::From, for the kinds it serves.
QString From(const QString &staffColumn);

} // namespace DayRepaid::Staff
