#include "receiptlines.h"

namespace ReceiptLines {

namespace {

// Beyond about a quarter, one pass over every line costs less than a look-up per receipt.
constexpr qint64 kLongRangeDays = 92;

} // namespace

// The key on (ispayed, oper_time) would have the server read every paid
// receipt through it, row by row: never taken here.
QString Join(const QString &lines, const QDate &begin, const QDate &end, bool oneStaff)
{
    const bool longRange = !oneStaff && begin.daysTo(end) >= kLongRangeDays;
    if (lines != QLatin1String("detail")) {
        // Repayments are a tenth of the receipts: over a long range each
        // looks its receipt up once, on the narrow key that stays in the pool,
        // instead of every receipt asking for its own.
        if (longRange)
            return QStringLiteral("%1 STRAIGHT_JOIN receipt FORCE INDEX (line_receipt) on receipt.id=%1.receipt")
                .arg(lines);
        return QStringLiteral("receipt IGNORE INDEX (paid) STRAIGHT_JOIN %1 on receipt.id=%1.receipt").arg(lines);
    }
    if (!longRange)
        return QStringLiteral("receipt IGNORE INDEX (paid) join detail on receipt.id=detail.receipt");
    return QStringLiteral("detail FORCE INDEX (figures) STRAIGHT_JOIN receipt IGNORE INDEX (paid) on "
                          "receipt.id=detail.receipt");
}

QString OwnBranchJoin(const QString &lines)
{
    return QStringLiteral("receipt FORCE INDEX (section_paid) STRAIGHT_JOIN %1 on receipt.id=%1.receipt").arg(lines);
}

} // namespace ReceiptLines
