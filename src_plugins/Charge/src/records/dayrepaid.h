// The day summary of the repayments of receipts not voided: one row per the
// repaid receipt's paid day x stored date x paid state x branch x doctor x
// item x category x finance category, with the repaid amounts and their count. Triggers on
// receipt and repayment keep it in the writer's own transaction, whichever
// writer it is; a year's repaid lines read days from it instead of every
// repayment finding its receipt.
#pragma once

#include "bus.h"

#include <QString>

namespace DayRepaid {

// Makes the table and its triggers and fills it: the upgrade step.
bool Install(IDbRecordset *recordset);
// Makes missing triggers again and rebuilds (the login after a restore).
bool Rearm(IDbRecordset *recordset);
// Sums it anew from the rows in one transaction (the repair).
bool Rebuild(IDbRecordset *recordset);
// The summary as the rows give it now, in the table's column order.
QString RebuiltRows();

// Read under the name "receipt", as DayItems::From, with the same range
// (DayItems::DayRange) and staff (DayItems::Serves).
QString From();

} // namespace DayRepaid

// The repayments once under each of the receipt's other staff, as
// DayItems::Staff's lines, kept the same way.
namespace DayRepaid::Staff {

bool Install(IDbRecordset *recordset);
bool Rearm(IDbRecordset *recordset);
bool Rebuild(IDbRecordset *recordset);
QString RebuiltRows();
// Read as DayItems::Staff::From, for the kinds it serves.
QString From(const QString &staffColumn);

} // namespace DayRepaid::Staff
