// The patients who came for the first time in a range of days, joined to
// their receipts, so that only their receipts are read.
#pragma once

#include <QString>

namespace FirstVisits {

// "from" clause: the set of first-visit patients under visitCondition (on
// patlog, qualified), in patient order, and their receipts (every one, under
// the name receipt), found by their patient.
QString Receipts(const QString &visitCondition);

} // namespace FirstVisits
