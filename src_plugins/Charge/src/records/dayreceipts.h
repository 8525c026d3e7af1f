// The kept summary of the receipts' money columns: the not voided receipts
// (iscancel=0) summed per staff kind (doctor Server, nurse Business, cashier
// Receiver, assistant assist_server) x member x branch x paid or not x refund
// or not, by day and by month, the doctor's also by the receipt's stored date;
// the cashier's rows also by the payment notes. Each receipt is in one row of
// each kind and grain. A year reads twelve
// months of rows instead of every receipt, the days of a range's broken
// months beside them. Triggers on receipt keep it in the writer's own
// transaction, whichever writer it is.
#pragma once

#include "bus.h"
#include "keptsummary.h"

#include <QDate>
#include <QString>

namespace DayReceipts {

// Its table, triggers and rebuild: the upgrade step, the login's rearm, the repair.
const KeptSummary::Definition &Summary();

// Whether a staff column of receipt has its own rows.
bool Serves(const QString &staffColumn);
// The rows of one staff kind under the name "receipt": the member in a column
// named as receipt's, the sums, ispayed (0 or 1), type (3 for a refund, else
// 0), the notes (the cashier's rows only), section and receipt_count, so a
// window's conditions on receipt hold as they are. Only not voided receipts
// are summed: the condition iscancel=0 is left out.
QString From(const QString &staffColumn);
// The same of any summary table keyed by kind (a staff column's name) and
// staff.
QString KindRows(const char *table, const QString &staffColumn);
// The receipts of a range of days (their oper_time's day, whole).
QString Range(const QDate &begin, const QDate &end);

} // namespace DayReceipts
