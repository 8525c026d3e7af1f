// The patients who came for the first time in a range of days, joined to
// the receipts of the range, so that one pass over the receipts sums their
// takings beside all the others.
#pragma once

#include <QString>

namespace FirstVisits {

// "left join" clause: the set of first-visit patients under visitCondition
// (on patlog, qualified), found by the receipt's Client.
QString Join(const QString &visitCondition);

// "from" clause: the set of first-visit patients under visitCondition and
// their receipts (every one, under the name receipt), found by their patient.
QString Receipts(const QString &visitCondition);

// What a receipt of that set adds: its fee_fact, else 0 (summed under the
// paid rule of ReceiptFigures).
QString Received();

} // namespace FirstVisits
