// The stock query view's ledger reads.
#include "storeviewdata.h"

#include "sqlquote.h"

namespace StoreViewData {

namespace {

// Reads the ledger table resinfo as single lines or as grouped sums. The statement builders turn a
// period and a filter into SQL whose column aliases match what ReadGroup asks for, and the
// reader's methods run it and walk the result to its end. They share one leased recordset, so each
// copies its rows into a list before it returns.
const char kSums[] = "sum(quantity) as quantity,sum(gift) as gift,sum(quantity*price) as price,"
                     "sum(quantity*price_out) as price_out";

QString Text(IDbRecordset *recordset, const char *column)
{
    return QString::fromUtf8(recordset->GetField(column));
}

double Number(IDbRecordset *recordset, const char *column)
{
    // A text that is no number, an empty one included, reads as 0.
    return Text(recordset, column).toDouble();
}

GroupSum ReadGroup(IDbRecordset *rs)
{
    // Reads by alias, so a statement must select all eight columns, if need be as '' the way
    // LedgerTotalsSql does. Under price and price_out come summed amounts, not unit prices: 3
    // pieces at 2 give 6.
    GroupSum sum;
    sum.res = Text(rs, "res");
    sum.name = Text(rs, "name");
    sum.size = Text(rs, "size");
    sum.type = Text(rs, "type").toInt();
    sum.quantity = Number(rs, "quantity");
    sum.gift = Number(rs, "gift");
    sum.amountIn = Number(rs, "price");
    sum.amountOut = Number(rs, "price_out");
    return sum;
}

} // namespace

// A category reaches the lines through their items, as a join would.
QString FilterCondition(const Filter &filter)
{
    if (!filter.itemIds.isEmpty())
        return QStringLiteral("res in (%1)").arg(SqlQuoteList(filter.itemIds));
    if (!filter.categoryIdList.isEmpty())
        return QStringLiteral("res in (select id from rescode where class in (%1))").arg(filter.categoryIdList);
    // True for each row, so callers can put "and" before the condition without asking whether
    // there is a filter.
    return QStringLiteral("1=1");
}

QList<MovementLine> CLedgerReader::Movements(int tabType, const QString &start, const QString &end, const Filter &filter)
{
    QList<MovementLine> lines;
    // The brackets matter: "and" binds tighter than "or", so without them lines of type 5 would
    // come in whatever their date or item.
    const QString type = tabType == 5 ? QStringLiteral("(type=5 or type=7)") : QStringLiteral("type=%1").arg(tabType);
    const QString sql = QStringLiteral("select * from resinfo where %1 and date>=%2 and date<=%3 and %4")
                            .arg(type, SqlQuote(start), SqlQuote(end), FilterCondition(filter));
    // A result of 0 and a negative one both end in the empty list, so the caller can't tell them
    // apart.
    if (m_recordset.Query(sql) <= 0)
        return lines;
    IDbRecordset *rs = m_recordset.Get();
    for (; !rs->IsEOF(); rs->MoveNext()) {
        MovementLine line;
        line.res = Text(rs, "res");
        line.name = Text(rs, "name");
        line.brand = Text(rs, "brand");
        line.size = Text(rs, "size");
        line.unit = Text(rs, "unit");
        line.date = Text(rs, "date");
        line.operatorId = Text(rs, "operator");
        line.receiverId = Text(rs, "receiver");
        line.provider = Text(rs, "provider");
        line.note = Text(rs, "note");
        line.batch = Text(rs, "batch");
        line.srcBatch = Text(rs, "srcBatch");
        line.producer = Text(rs, "producer");
        line.regist = Text(rs, "regist");
        line.licence = Text(rs, "licence");
        line.type = Text(rs, "type").toInt();
        line.quantity = Number(rs, "quantity");
        line.price = Number(rs, "price");
        line.priceOut = Number(rs, "price_out");
        line.gift = Number(rs, "gift");
        lines.append(line);
    }
    return lines;
}

QList<GroupSum> CLedgerReader::ReadSums(const QString &sql)
{
    QList<GroupSum> sums;
    if (m_recordset.Query(sql) <= 0)
        return sums;
    IDbRecordset *rs = m_recordset.Get();
    for (; !rs->IsEOF(); rs->MoveNext()) {
        sums.append(ReadGroup(rs));
    }
    return sums;
}

// One pass over the ledger up to the end of the period: the period's sums
// and the opening stock before it, each with whether the group has a line.
QString PeriodAndOpeningSumsSql(const QString &start, const QString &end, const Filter &filter)
{
    const QString from = SqlQuote(start);
    // A comparison counts as 1 or 0, so summing it counts lines. With start 20140601, a line of 5
    // dated 20140520 and one of 3 dated 20140610 give opening 5, quantity 3 and one line on either
    // side.
    return QStringLiteral("select res,name,type,size,sum(date>=%1) as period_lines,sum(if(date>=%1,quantity,0)) as quantity,"
                          "sum(if(date>=%1,gift,0)) as gift,sum(if(date>=%1,quantity*price,0)) as price,"
                          "sum(if(date>=%1,quantity*price_out,0)) as price_out,sum(date<%1) as opening_lines,"
                          "sum(if(date<%1,quantity,0)) as opening,sum(if(date<%1,gift,0)) as opening_gift from resinfo where date<=%2 and %3 group by name,type,size")
        .arg(from, SqlQuote(end), FilterCondition(filter));
}

QString LedgerTotalsSql(const Filter &filter)
{
    return QStringLiteral("select '' as res,'' as name,'' as size,type,%1 from resinfo where type!=7 and %2 group by type")
        .arg(QLatin1String(kSums), FilterCondition(filter));
}

CLedgerReader::PeriodSums CLedgerReader::PeriodAndOpeningSums(const QString &start, const QString &end,
                                                               const Filter &filter)
{
    PeriodSums sums;
    if (m_recordset.Query(PeriodAndOpeningSumsSql(start, end, filter)) <= 0)
        return sums;
    IDbRecordset *rs = m_recordset.Get();
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const GroupSum sum = ReadGroup(rs);
        // The line count decides, not the sum, so a group whose lines cancel out to 0 is still
        // listed. A group with lines on both sides of start goes into both lists.
        if (Number(rs, "opening_lines") > 0) {
            GroupSum opening = sum;
            opening.quantity = Number(rs, "opening");
            opening.gift = Number(rs, "opening_gift");
            // The copy still holds the amounts of the period, which don't belong to the opening
            // stock.
            opening.amountIn = opening.amountOut = 0;
            sums.opening.append(opening);
        }
        if (Number(rs, "period_lines") > 0)
            sums.period.append(sum);
    }
    return sums;
}

QList<GroupSum> CLedgerReader::LedgerTotals(const Filter &filter)
{
    return ReadSums(LedgerTotalsSql(filter));
}

QList<GroupSum> CLedgerReader::RecipientSums(const QString &recipientId, const QString &start, const QString &end,
                                             const Filter &filter)
{
    // Type is part of the grouping, so issues and returns come back as separate sums, both
    // positive, and the caller has to net them.
    return ReadSums(QStringLiteral("select res,name,type,size,%1 from resinfo where (type=2 or type=3) and quantity>0.0001 "
                                   "and date>=%2 and date<=%3 and receiver=%4 and %5 group by name,type,size")
                        .arg(QLatin1String(kSums), SqlQuote(start), SqlQuote(end), SqlQuote(recipientId),
                             FilterCondition(filter)));
}

} // namespace StoreViewData
