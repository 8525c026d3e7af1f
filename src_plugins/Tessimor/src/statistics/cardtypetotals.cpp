/*
 * Sums the active cards per card type in two grouped queries over one connection, one for the
 * cards still valid and one for the expired ones, both cut at the same date bound.
 */
#include "cardtypetotals.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace CardTypeTotals {

namespace {

std::vector<CardTypeTotal> TotalsWhere(CRecordsetLease &rs, const QString &condition)
{
    std::vector<CardTypeTotal> totals;
    const QString sql = QStringLiteral("select membercat, count(id) as count, sum(curcurrency) as fee, sum(bonus) as bonus, "
                                       "sum(consumeall) as consumeall from tessimorbase where %1 and state=1 "
                                       "group by membercat order by membercat")
                            .arg(condition);
    // A failed query gives the same empty list as no cards; false from Read means only that there
    // was no connection.
    if (rs.Query(sql) <= 0)
        return totals;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        totals.push_back({rs.Field("membercat"), rs.Field("count").toDouble(), rs.Field("fee").toDouble(),
                          rs.Field("bonus").toDouble(), rs.Field("consumeall").toDouble()});
    }
    return totals;
}

} // namespace

bool Read(PFN_BUS_SEND busSend, const QString &today, std::vector<CardTypeTotal> *valid, std::vector<CardTypeTotal> *expired)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // The brace sorts after digits and blanks. With today 2024-05-10, a card ending 2024-05-10
    // lies below '2024-05-10}' and is expired, while one ending 2024-05-11 lies above it and is
    // valid.
    const QString bound = SqlQuote(today + u'}');
    *valid = TotalsWhere(rs, QStringLiteral("(enddate='' or enddate > %1)").arg(bound));
    *expired = TotalsWhere(rs, QStringLiteral("enddate<>'' and enddate < %1").arg(bound));
    return true;
}

} // namespace CardTypeTotals
