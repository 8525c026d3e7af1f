/*
 * Supplies the staff kinds and the grouped record counts for the statistics. StaffKinds ties each
 * caption to a column of the treatment table, and Counts groups by that column and by bOrigin,
 * with the branch in front when a branch condition is given. One staff member can therefore fill
 * several entries, which the caller has to merge.
 */
#include "numstatdata.h"

#include "treatmentbus.h"

#include "sqlquote.h"

namespace NumStatData {

// The column names go into the SQL unquoted, so they must be plain column names.
const QList<StaffKind> &StaffKinds()
{
    static const QList<StaffKind> kinds = {
        {1, "医生", "doctor"},
        {2, "护士", "nurse"},
        {3, "助理医生", "assist_doctor"},
    };
    return kinds;
}

bool Counts(const StaffKind &kind, const QString &from, const QString &to, const QString &sectionCondition,
            QList<Count> &counts)
{
    counts.clear();
    CRecordsetLease rs(TreatmentBus());
    if (!rs)
        return false;
    const QString column = QString::fromLatin1(kind.column);
    // The values go into the statement in a single arg call, so a percent sign within the
    // condition is not taken for a placeholder.
    const bool byBranch = !sectionCondition.isEmpty();
    // One branch's rows follow each other: the subtotals rely on it.
    const QString sql =
        byBranch ? QStringLiteral("select section, %1 as id,bOrigin,count(*) as sum from treatment where date>=%2 "
                                  "and date<=%3 and %4 and %1!='' group by section,%1,bOrigin order by section,%1,bOrigin")
                       .arg(column, SqlQuote(from), SqlQuote(to), sectionCondition)
                 : QStringLiteral("select %1 as id,bOrigin,count(*) as sum from treatment where date>=%2 and date<=%3 "
                                  "and section='' and %1!='' group by %1,bOrigin order by %1,bOrigin")
                       .arg(column, SqlQuote(from), SqlQuote(to));
    if (rs.Query(sql) <= 0)
        return true;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        Count count;
        if (byBranch)
            count.section = rs.Field("section");
        count.staff = rs.Field("id");
        // Values other than "1" count as return visits, even when they form groups of their own.
        count.first = rs.Field("bOrigin") == QLatin1String("1");
        count.sum = rs.Field("sum").toInt();
        counts.append(count);
    }
    return true;
}

} // namespace NumStatData
