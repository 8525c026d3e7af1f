/*
 * Turns the chosen conditions into one SQL statement, runs it on a leased recordset and folds the
 * lines into one entry per receipt. An empty choice adds no text to the statement. The item choice
 * works twice: as a subquery in the statement, and in FindReceipts, where an exact comparison of
 * names decides which receipts CTrackReceiptGroups gives back.
 */
#include "trackqueries.h"

#include "trackreceiptgroups.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QSet>

namespace TrackQueries {

namespace {

// The column goes in unquoted, so it has to be a literal of this code; the ids are quoted.
QString TrackStaffCondition(const char *column, const QStringList &ids)
{
    if (ids.isEmpty())
        return QString();
    return QStringLiteral(" and a.%1 IN(%2)").arg(QString::fromLatin1(column), SqlQuoteList(ids));
}

// Only receipts with a ticked item, found through the item key; every line
// of such a receipt is still read for its list of items.
QString TrackItemCondition(const QStringList &items)
{
    // An entry "a;b" counts as two names, and empty parts fall away.
    const QStringList names = (items.join(QLatin1Char(';')) + QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return QString();
    return QStringLiteral(" and a.id IN (select receipt from detail where name IN (%1))").arg(SqlQuoteList(names));
}

QString TrackScope(PFN_BUS_SEND busSend)
{
    QString condition;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(busSend, "a.Server", &condition);
    // The condition follows an "and", so an empty scope needs a true term to keep the statement
    // valid.
    return condition.isEmpty() ? QStringLiteral("1=1") : condition;
}

} // namespace

// The upper bound is the last day plus "}", which sorts after the blank before the time:
// "2026-03-31 23:59:59" lies below "2026-03-31}", "2026-04-01 00:00:00" above it.
QString ReceiptLinesStatement(PFN_BUS_SEND busSend, const Conditions &c)
{
    // One arg call fills all places in a single pass, so a "%1" within an item name is not taken
    // for a place.
    return QStringLiteral("select a.id, b.name, a.date, a.fid, a.Client, a.Server, a.Receiver, a.oper_time, a.fee_fact"
                          " from receipt as a, detail as b where a.id=b.receipt and a.iscancel=0%1%2%3%4"
                          " and a.oper_time >=%5 and a.oper_time <=%6 and %7")
        .arg(TrackStaffCondition("Server", c.doctors), TrackStaffCondition("Business", c.nurses),
             TrackStaffCondition("Receiver", c.cashiers), TrackItemCondition(c.items), SqlQuote(c.from),
             SqlQuote(c.to + QLatin1Char('}')), TrackScope(busSend));
}

// The server hands the lines unsorted: sorting a year of lines there costs
// more than grouping them here and sorting the receipts.
QList<TRACK_RECEIPT> FindReceipts(PFN_BUS_SEND busSend, const Conditions &c)
{
    CRecordsetLease rs(busSend);
    // A missing recordset counts as -1 and ends like a failed or empty query, with no receipts.
    const int lines = rs ? rs.Query(ReceiptLinesStatement(busSend, c)) : -1;
    if (lines <= 0)
        return {};
    // As ItemInList reads the ";"-joined list.
    const QStringList itemList = (c.items.join(QLatin1Char(';')) + QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QSet<QString> wanted(itemList.cbegin(), itemList.cend());
    const bool everyReceipt = c.items.isEmpty();
    CTrackReceiptGroups groups(lines);
    QByteArray lastId;
    qsizetype last = -1;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const char *id = rs->GetField("id");
        // Neighbouring lines of one receipt skip the lookup. The test of last covers the first
        // line, where an empty id would equal the empty lastId.
        if (last < 0 || lastId != id) {
            lastId = id;
            last = groups.Find(lastId, QByteArray(rs->GetField("date")), [&rs] {
                return TRACK_RECEIPT{rs.Field("id"),     rs.Field("fid"),       rs.Field("Client"),
                                     rs.Field("Server"), rs.Field("Receiver"), rs.Field("oper_time"),
                                     QString(),          rs.Field("fee_fact").toDouble()};
            });
        }
        const QString name = rs.Field("name");
        groups.AddItem(last, name, everyReceipt || wanted.contains(name));
    }
    return groups.Sorted();
}

bool ItemInList(const QString &name, const QString &list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(name);
}

QString ReceiptNumberText(const QString &fid)
{
    if (fid.size() > 5)
        return fid;
    // "123" becomes "000123"; a short text that is no number reads as 0 and gives "000000".
    return QStringLiteral("%1").arg(fid.toInt(), 6, 10, QLatin1Char('0'));
}

} // namespace TrackQueries
