/*
 * Decides by column name and paid state what a receipt adds, once as SQL text and once for a value
 * in memory; both ask IsDue, so they agree.
 */
#include "receiptfigures.h"

#include <QLatin1StringView>

namespace ReceiptFigures {

bool IsDue(const QString &column)
{
    // Takes the part after the last dot: "receipt.fee_need" becomes "fee_need".
    const QString name = column.section(QLatin1Char('.'), -1);
    for (const char *due : {"fee_total", "fee_need", "payBefore"})
        if (name.compare(QLatin1StringView(due), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Sum(const QString &column, const QString &prefix)
{
    if (IsDue(column))
        return QStringLiteral("sum(%1%2)").arg(prefix, column);
    return QStringLiteral("sum(if(%1ispayed=1,%1%2,0))").arg(prefix, column);
}

double Counted(const QString &column, bool paid, double value)
{
    return paid || IsDue(column) ? value : 0.0;
}

QString LinesCounted(const QString &prefix)
{
    return QStringLiteral("%1iscancel=0 and %1ispayed=1").arg(prefix);
}

} // namespace ReceiptFigures
