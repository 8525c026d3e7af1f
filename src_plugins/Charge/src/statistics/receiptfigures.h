// What a receipt adds to a statistic. Its due (total, amount due, debt repaid
// with it) always counts; what was paid counts only once it is paid. A refund
// request is stored unpaid with the refunded amounts negated, and a priced-only
// receipt unpaid: until paid, neither moves any money.
#pragma once

#include <QString>

namespace ReceiptFigures {

// fee_total, fee_need and payBefore: due whether paid or not.
bool IsDue(const QString &column);

// "sum(...)" of a receipt column over the selected receipts under that rule;
// prefix names the receipt table ("receipt." or "a.") when joined.
QString Sum(const QString &column, const QString &prefix = QString());

// The value a receipt of that state adds for a column.
double Counted(const QString &column, bool paid, double value);

// The condition on a receipt whose lines count in the line statistics: not
// voided and paid. A refund and its refunded receipt are both paid, so they
// net to nothing at a branch and at the head office alike.
QString LinesCounted(const QString &prefix = QStringLiteral("receipt."));

} // namespace ReceiptFigures
