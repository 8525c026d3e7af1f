// The receipts of a range of days joined with their lines (detail or
// repayment), in the order that reads least. The lines of a short range are
// looked up from the receipts' time key; over a long one the lines are
// passed once in receipt order and each receipt found by its id, so both
// tables are read front to back instead of a page per row. Repayments,
// few, are passed whole over a long range the same way.
#pragma once

#include <QDate>
#include <QString>

namespace ReceiptLines {

// "from" clause text: receipt and lines joined on the receipt's id. The
// receipts of one staff member, a few of the range's, are always looked up
// first, whatever the range.
QString Join(const QString &lines, const QDate &begin, const QDate &end, bool oneStaff = false);
// The same for the receipts of the desk's own section ('', named in the
// condition): its receipts first, on their section's key, each finding its
// lines, so a branch reads its own rows and not the chain's.
QString OwnBranchJoin(const QString &lines);

} // namespace ReceiptLines
