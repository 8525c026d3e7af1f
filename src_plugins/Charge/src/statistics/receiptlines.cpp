#include "receiptlines.h"

namespace ReceiptLines {

namespace {

// Beyond about a quarter, one pass over every line costs less than a look-up per receipt.
constexpr qint64 kLongRangeDays = 92;

} // namespace

// The key on (ispayed, oper_time) would have the server read every paid
// receipt through it, row by row: never taken here.
QString Join(const QString &lines, const QDate &begin, const QDate &end)
{
    if (begin.daysTo(end) < kLongRangeDays)
        return QStringLiteral("receipt IGNORE INDEX (paid) join %1 on receipt.id=%1.receipt").arg(lines);
    const QString byReceipt = lines == QLatin1String("detail") ? QStringLiteral(" FORCE INDEX (figures)") : QString();
    return QStringLiteral("%1%2 STRAIGHT_JOIN receipt IGNORE INDEX (paid) on receipt.id=%1.receipt").arg(lines, byReceipt);
}

} // namespace ReceiptLines
