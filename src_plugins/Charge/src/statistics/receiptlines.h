// The receipts of a range of days joined with their lines (detail or
// repayment), in the order that reads least. A short range goes from the
// receipts' time key to each receipt's lines; a long one passes once over
// the lines in receipt order and finds each receipt by its id, so both
// tables are read front to back instead of a page per row.
#pragma once

#include <QDate>
#include <QString>

namespace ReceiptLines {

// "from" clause text: receipt and lines joined on the receipt's id.
QString Join(const QString &lines, const QDate &begin, const QDate &end);

} // namespace ReceiptLines
