/*
 * Turns a typed serial number into a value and writes a running value back as a card number.
 */
#include "batchnumbers.h"

namespace BatchNumbers {

qint64 LeadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    // The limit of 18 characters, a sign included, keeps the value within qint64.
    while (end < trimmed.size() && trimmed[end].isDigit() && end < 18)
        ++end;
    return trimmed.left(end).toLongLong();
}

QString Number(const QString &prefix, const QString &firstTyped, qint64 running, const QString &suffix)
{
    // With 0098 typed the width is 4, so 100 becomes 0100; a longer number is not cut.
    const int width = int(firstTyped.trimmed().size());
    return prefix + QStringLiteral("%1").arg(running, width, 10, QLatin1Char('0')) + suffix;
}

} // namespace BatchNumbers
