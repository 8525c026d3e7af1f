#include "categorystatqueries.h"

#include "receiptfigures.h"
#include "receiptlines.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <algorithm>

namespace CategoryStatQueries {

namespace {

// "yyyy-MM-dd}" sorts after every time of the last day.
QString CategoryStatRange(const Request &request)
{
    return QStringLiteral("receipt.oper_time>=%1 and receipt.oper_time<=%2")
        .arg(SqlQuote(request.begin.toString(QStringLiteral("yyyy-MM-dd"))),
             SqlQuote(request.end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('}')));
}

// The figure of the lines of table (detail or repayment).
QString CategoryStatAggregate(const Request &request, const QString &table)
{
    switch (request.kind) {
    case kLines:
        return QStringLiteral("count(*)");
    case kQuantity:
        return QStringLiteral("sum(%1.quantity)").arg(table);
    default:
        return QStringLiteral("sum(%1.%2)").arg(table, request.received ? QStringLiteral("fact_pay")
                                                                         : QStringLiteral("discount_fee"));
    }
}

bool WithRepayments(const Request &request) { return request.kind == kAmount && request.received; }

QString CategoryColumn(const Request &request, const QString &table)
{
    return table + (request.finance ? QStringLiteral(".finance2") : QStringLiteral(".category"));
}

double CategoryStatNumber(IDbRecordset *rs, const char *column)
{
    return Recordset::Field(rs, column).toDouble();
}

void ReadEntries(IDbRecordset *rs, const QString &sql, QList<Entry> &entries)
{
    if (Recordset::Query(rs, sql) <= 0)
        return;
    for (; !rs->IsEOF(); rs->MoveNext())
        entries.append({Recordset::Field(rs, "section"), Recordset::Field(rs, "staff"),
                        Recordset::Field(rs, "category"), CategoryStatNumber(rs, "sum")});
}

} // namespace

QList<Entry> ByStaff(IDbRecordset *rs, const Request &request)
{
    QList<Entry> entries;
    const QString staff = QStringLiteral("receipt.") + request.staffColumn;
    for (const QString &table : {QStringLiteral("detail"), QStringLiteral("repayment")}) {
        if (table == QLatin1String("repayment") && !WithRepayments(request))
            break;
        const QString category = CategoryColumn(request, table);
        ReadEntries(rs,
                    QStringLiteral("select %1 as category,%2 as staff,%3 as sum from %4 where %5 "
                                   "and receipt.section='' and %6 and %7 group by %2,%1")
                        .arg(category, staff, CategoryStatAggregate(request, table),
                             ReceiptLines::OwnBranchJoin(table), ReceiptFigures::LinesCounted(),
                             CategoryStatRange(request), request.condition),
                    entries);
    }
    return entries;
}

QList<Entry> ByBranch(IDbRecordset *rs, const Request &request)
{
    QList<Entry> entries;
    for (const QString &table : {QStringLiteral("detail"), QStringLiteral("repayment")}) {
        if (table == QLatin1String("repayment") && !WithRepayments(request))
            break;
        const QString category = CategoryColumn(request, table);
        ReadEntries(rs,
                    QStringLiteral("select receipt.section as section,%1 as category,receipt.Server as staff,"
                                   "%2 as sum from %3 where %4 and %5 and %6 "
                                   "group by receipt.section,receipt.Server,%1")
                        .arg(category, CategoryStatAggregate(request, table),
                             ReceiptLines::Join(table, request.begin, request.end), ReceiptFigures::LinesCounted(),
                             request.condition, CategoryStatRange(request)),
                    entries);
    }
    // One block per branch: its repayments join its lines.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.branch < b.branch; });
    return entries;
}

QHash<QString, QList<ItemFigure>> DoctorItems(IDbRecordset *rs, const Request &request)
{
    QHash<QString, QList<ItemFigure>> figures;
    for (const QString &table : {QStringLiteral("detail"), QStringLiteral("repayment")}) {
        if (table == QLatin1String("repayment") && !WithRepayments(request))
            break;
        const QString sql = QStringLiteral("select receipt.Server as staff,%1.category as category,%1.name as name,"
                                           "%2 as sum from %3 where %4 and %5 and %6 "
                                           "group by receipt.Server,%1.category,%1.name")
                                .arg(table, CategoryStatAggregate(request, table),
                                     request.ownBranch ? ReceiptLines::OwnBranchJoin(table)
                                                       : ReceiptLines::Join(table, request.begin, request.end),
                                     request.condition,
                                     CategoryStatRange(request), ReceiptFigures::LinesCounted());
        if (Recordset::Query(rs, sql) <= 0)
            continue;
        for (; !rs->IsEOF(); rs->MoveNext())
            figures[Recordset::Field(rs, "staff")].append(
                {Recordset::Field(rs, "category"), Recordset::Field(rs, "name"), CategoryStatNumber(rs, "sum")});
    }
    return figures;
}

} // namespace CategoryStatQueries
