#include "trackdata.h"

#include "treatmentdata.h"

#include "sqlquote.h"

namespace TrackData {

namespace {

// Each value once: two classes of one caption are one value.
QString InList(QStringList values)
{
    values.removeDuplicates();
    return SqlQuoteList(values);
}

} // namespace

QString Statement(const Filter &filter)
{
    QString sql = QStringLiteral("select * from treatment where 1=1");
    if (!filter.doctors.isEmpty())
        sql += QStringLiteral(" and doctor IN(%1)").arg(InList(filter.doctors));
    if (!filter.categories.isEmpty())
        sql += QStringLiteral(" and type IN(%1)").arg(InList(filter.categories));
    if (filter.origin == 0 || filter.origin == 1)
        sql += QStringLiteral(" and bOrigin=%1").arg(filter.origin);
    // Oldest first, as the record browser reads them: the cards then follow
    // the one order setting (nOrder) in both windows.
    sql += QStringLiteral(" and date >=%1 and date <=%2 order by date").arg(SqlQuote(filter.from), SqlQuote(filter.to));
    return sql;
}

bool ForEach(const Filter &filter, const std::function<void(CTreatmentRecord &)> &each)
{
    return TreatmentData::ForEachRecord(Statement(filter), each);
}

} // namespace TrackData
