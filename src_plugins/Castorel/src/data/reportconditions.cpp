/*
 * Puts together the WHERE text of the reports as plain strings and runs nothing itself; dates and
 * ids pass through the quoting helpers, while column names go in as given.
 */
#include "reportconditions.h"

#include "sqlquote.h"

namespace ReportConditions {

QString DateRange(const QString &column, const QDate &begin, const QDate &end, int format)
{
    const QString pattern = format == 2 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd");
    // 2015-05-01 to 2015-05-02 in format 2 gives column>='2015-05-01' and column<'2015-05-02}', so
    // a visit at 2015-05-02 23:59 still counts.
    return QStringLiteral("%1>=%2 and %1<%3")
        .arg(column, SqlQuote(begin.toString(pattern)), SqlQuote(end.toString(pattern) + QLatin1Char('}')));
}

QString Day(const QString &column, int format)
{
    return format == 2 ? QStringLiteral("left(%1,10)").arg(column) : column;
}

QString Doctors(const QString &column, bool allDoctors, const QStringList &doctorIds)
{
    if (allDoctors)
        return QStringLiteral("1=1");
    return QStringLiteral("%1 IN(%2) ").arg(column, SqlQuoteList(doctorIds));
}

} // namespace ReportConditions
