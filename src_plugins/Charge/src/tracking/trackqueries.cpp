#include "trackqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace TrackQueries {

namespace {

QString TrackStaffCondition(const char *column, const QStringList &ids)
{
    if (ids.isEmpty())
        return QString();
    return QStringLiteral(" and a.%1 IN(%2)").arg(QString::fromLatin1(column), SqlQuoteList(ids));
}

QString TrackScope(PFN_BUS_SEND busSend)
{
    QString condition;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(busSend, "a.Server", &condition);
    return condition.isEmpty() ? QStringLiteral("1=1") : condition;
}

} // namespace

QList<TRACK_RECEIPT> FindReceipts(PFN_BUS_SEND busSend, const Conditions &c)
{
    QList<TRACK_RECEIPT> found;
    const QString items = c.items.isEmpty() ? QString() : c.items.join(QLatin1Char(';')) + QLatin1Char(';');
    const QString sql =
        QStringLiteral("select a.id, a.fid, a.Client, a.Server, a.Receiver, a.oper_time, a.fee_fact, b.name"
                       " from receipt as a, detail as b where a.id=b.receipt and a.iscancel=0%1%2%3"
                       " and a.oper_time >=%4 and a.oper_time <=%5 and %6 order by a.date, a.id")
            .arg(TrackStaffCondition("Server", c.doctors), TrackStaffCondition("Business", c.nurses),
                 TrackStaffCondition("Receiver", c.cashiers), SqlQuote(c.from), SqlQuote(c.to + QLatin1Char('}')),
                 TrackScope(busSend));
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(sql) <= 0)
        return found;
    TRACK_RECEIPT receipt;
    bool qualifies = false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString id = rs.Field("id");
        if (id != receipt.id) {
            if (qualifies)
                found << receipt;
            receipt = TRACK_RECEIPT{id,          rs.Field("fid"),       rs.Field("Client"),
                                    rs.Field("Server"), rs.Field("Receiver"), rs.Field("oper_time"),
                                    QString(),   rs.Field("fee_fact").toDouble()};
            qualifies = items.isEmpty();
        }
        const QString name = rs.Field("name");
        receipt.items += name + QLatin1Char(';');
        if (!qualifies && ItemInList(name, items))
            qualifies = true;
    }
    if (qualifies)
        found << receipt;
    return found;
}

bool ItemInList(const QString &name, const QString &list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(name);
}

QString ReceiptNumberText(const QString &fid)
{
    if (fid.size() > 5)
        return fid;
    return QStringLiteral("%1").arg(fid.toInt(), 6, 10, QLatin1Char('0'));
}

} // namespace TrackQueries
