/*
 * Keeps in RallisteFile which file key on one side is the copy of which on the other, the way
 * giving the direction: a Carried row has the branch's key as source, a Fetched row the head
 * office's.
 */
#include "filecopies.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "trace.h"

namespace FileCopies {

QString HeadOfficeKey(IDbRecordset *site, const QString &branchKey)
{
    // Either direction can answer: for b, a Carried row (b, h) or a Fetched row (h, b) gives h. A
    // union takes its column names from the first select, so headKey serves both.
    if (Recordset::Query(site, QStringLiteral("select copy as headKey from RallisteFile where way=%1 and source=%2 "
                                              "union all select source from RallisteFile where way=%3 and copy=%2 limit 1")
                                   .arg(static_cast<int>(Way::Carried))
                                   .arg(SqlQuote(branchKey))
                                   .arg(static_cast<int>(Way::Fetched)))
        > 0)
        return Recordset::Field(site, "headKey");
    return {};
}

bool IsCopyOf(IDbRecordset *site, const QString &copy, const QString &source)
{
    return !copy.isEmpty()
           && Recordset::Query(site, QStringLiteral("select copy from RallisteFile where way=%1 and source=%2 and copy=%3")
                                         .arg(static_cast<int>(Way::Fetched))
                                         .arg(SqlQuote(source), SqlQuote(copy)))
                  > 0;
}

void Remember(IDbRecordset *site, Way way, const QString &source, const QString &copy)
{
    // The table's key is way and source, so a second copy of the same source replaces the first
    // instead of failing.
    if (!Recordset::Execute(site, QStringLiteral("insert into RallisteFile(way,source,copy) values(%1,%2,%3) "
                                                 "on duplicate key update copy=values(copy)")
                                      .arg(static_cast<int>(way))
                                      .arg(SqlQuote(source), SqlQuote(copy))))
        Trace("Error:传输站未能记下文件%s的副本%s", qPrintable(source), qPrintable(copy));
}

} // namespace FileCopies
