// The receipts of a range of days joined with their lines (detail or
// repayment), in the order that reads least. Repayments, few, are always
// looked up from the receipts' time key. So are the lines of a short range;
// over a long one the lines are passed once in receipt order and each
// receipt found by its id, so both tables are read front to back instead
// of a page per row.
#pragma once

#include <QDate>
#include <QString>

namespace ReceiptLines {

// "from" clause text: receipt and lines joined on the receipt's id.
QString Join(const QString &lines, const QDate &begin, const QDate &end);

} // namespace ReceiptLines
