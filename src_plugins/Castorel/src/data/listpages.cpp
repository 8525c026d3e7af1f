/*
 * Runs a statement on a recordset leased for the call and copies the result out as texts or a
 * number. The lent flag is set only once the query has succeeded, which tells a failed read from
 * an empty result.
 */
#include "listpages.h"

#include "recordsetlease.h"

namespace ListPages {

Page ReadRows(PFN_BUS_SEND busSend, const QString &sql, const QList<const char *> &columns)
{
    Page page;
    CRecordsetLease rs(busSend);
    if (!rs)
        return page;
    const int found = rs.Query(sql);
    if (found < 0)
        return page;
    page.lent = true;
    page.rows.reserve(found);
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        QStringList &row = page.rows.emplace_back();
        row.reserve(columns.size());
        for (const char *column : columns)
            row << rs.Field(column);
    }
    return page;
}

QString ReadValue(PFN_BUS_SEND busSend, const QString &sql, const char *column, bool *lent)
{
    CRecordsetLease rs(busSend);
    *lent = rs && rs.Query(sql) >= 0;
    // Empty text can also mean no row, so failure shows only in *lent, which is written on every
    // path and must not be null.
    return *lent && !rs->IsEOF() ? rs.Field(column) : QString();
}

Page ReadCount(PFN_BUS_SEND busSend, const QString &sql)
{
    Page page;
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(sql) < 0)
        return page;
    page.lent = true;
    page.count = rs->IsEOF() ? 0 : rs.Field("n").toLongLong();
    return page;
}

} // namespace ListPages
