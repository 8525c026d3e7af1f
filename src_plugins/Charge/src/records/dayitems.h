// The day summary of the item lines of receipts not voided: one row per
// paid day x stored date x paid state x branch x doctor x item x category x
// finance category, with the lines' quantities, amounts and count. Database triggers on receipt and
// detail keep it in the writer's own transaction, whichever writer it is (a
// desk, the transfer station's copies, an import, a repair statement); the
// year's figures read days from it instead of every line.
#pragma once

#include "bus.h"
#include "keptsummary.h"

#include <QDate>
#include <QString>

namespace DayItems {

// Makes the table in its present shape, without triggers or rows: the
// upgrade step that brings the summary in (the next one arms and fills it).
bool Create(IDbRecordset *recordset);
// The table and its triggers: its install also brings a table of an earlier
// shape to this one.
const KeptSummary::Definition &Summary();

// A window reads the summary under the name "receipt", so that its branch
// and scope conditions on receipt.section and receipt.Server hold as they
// are; the lines' columns are the summary's of the same names, line_count
// for a count. Its staff is the doctor (Server) only: the other kinds have
// their own summary (DayItems::Staff).
QString From();
bool Serves(const QString &staffColumn);
// The counted lines of paid receipts over a range of days (their paid day,
// whole).
QString DayRange(const QDate &begin, const QDate &end);

} // namespace DayItems

// The same lines once under each of the receipt's other staff (nurse Business,
// cashier Receiver, assistant assist_server) by paid day, paid state and
// branch, kept the same way: a member's year of another kind reads days.
namespace DayItems::Staff {

const KeptSummary::Definition &Summary();

// Whether a staff column of receipt is one of these kinds.
bool Serves(const QString &staffColumn);
// This summary's rows of the kind, read with DayItems::DayRange.
QString From(const QString &staffColumn);

} // namespace DayItems::Staff
