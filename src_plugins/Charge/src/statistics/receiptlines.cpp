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
    if (lines != QLatin1String("detail"))
        return QStringLiteral("receipt IGNORE INDEX (paid) STRAIGHT_JOIN %1 on receipt.id=%1.receipt").arg(lines);
    if (begin.daysTo(end) < kLongRangeDays)
        return QStringLiteral("receipt IGNORE INDEX (paid) join detail on receipt.id=detail.receipt");
    return QStringLiteral("detail FORCE INDEX (figures) STRAIGHT_JOIN receipt IGNORE INDEX (paid) on "
                          "receipt.id=detail.receipt");
}

} // namespace ReceiptLines
