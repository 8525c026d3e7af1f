// Card numbers of a batch: prefix, running number, suffix. The running number
// is as long as the first number was typed (0001 gives four digits).
#pragma once

#include <QString>

namespace BatchNumbers {

// The leading digits as a number: text after them is ignored, no digits give 0.
qint64 LeadingNumber(const QString &text);
QString Number(const QString &prefix, const QString &firstTyped, qint64 running, const QString &suffix);

} // namespace BatchNumbers
