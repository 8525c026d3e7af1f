/*
 * Builds and runs the grouped statements behind the category statistics and collects their rows.
 * The three public functions read the detail lines first and then, for received amounts, the
 * repayments; LinesOf picks the source for each table, and the other helpers write the figure and
 * the category column to match it. The results of the two statements are appended, not added up,
 * so the same staff member and category can come twice and the caller has to sum them. The
 * request's condition goes into the SQL as it stands.
 */
#include "categorystatqueries.h"

#include "dayitems.h"
#include "dayrepaid.h"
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

// Where a table's lines come from: the item lines and repayments of a
// doctor's (or another staff kind's) figures from their day summaries (named receipt, their columns the
// lines'), else the lines joined to their receipts.
struct Lines {
    QString from;
    QString table;      // the name the lines' columns are read under
    QString counted;    // the range and the receipts counted
    bool summary = false;
};

// A staff column served by a summary takes its lines from there, tried for doctors first and then
// for the other staff kinds; anything else falls back to the join. Each source can be read under
// the name receipt, so conditions and group columns on receipt work unchanged.
Lines LinesOf(const Request &request, const QString &table, const QString &staffColumn, const QString &join)
{
    if (DayItems::Serves(staffColumn)) {
        const QString range = DayItems::DayRange(request.begin, request.end);
        if (table == QLatin1String("detail"))
            return {DayItems::From(), QStringLiteral("receipt"), range, true};
        if (table == QLatin1String("repayment"))
            return {DayRepaid::From(), QStringLiteral("receipt"), range, true};
    }
    // A nurse's, cashier's or assistant's from theirs.
    if (DayItems::Staff::Serves(staffColumn)) {
        const QString range = DayItems::DayRange(request.begin, request.end);
        if (table == QLatin1String("detail"))
            return {DayItems::Staff::From(staffColumn), QStringLiteral("receipt"), range, true};
        if (table == QLatin1String("repayment"))
            return {DayRepaid::Staff::From(staffColumn), QStringLiteral("receipt"), range, true};
    }
    // Only the join needs the test for counted receipts added here; the summaries are limited by
    // their day range alone.
    return {join, table, CategoryStatRange(request) + QStringLiteral(" and ") + ReceiptFigures::LinesCounted(), false};
}

// The figure of the lines.
QString CategoryStatAggregate(const Request &request, const Lines &lines)
{
    const QString &table = lines.table;
    switch (request.kind) {
    case kLines:
        // A summary row stands for several lines: two rows with line_count 3 and 4 make 7, where
        // count(*) would give 2.
        return lines.summary ? QStringLiteral("sum(receipt.line_count)") : QStringLiteral("count(*)");
    case kQuantity:
        return QStringLiteral("sum(%1.quantity)").arg(table);
    default:
        return QStringLiteral("sum(%1.%2)").arg(table, request.received ? QStringLiteral("fact_pay")
                                                                         : QStringLiteral("discount_fee"));
    }
}

// Counts, quantities and amounts due are taken from the detail lines alone; the repayments enter
// only where money received is asked for.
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
    // A failed statement and an empty result both leave the entries as they were, so the caller
    // cannot tell them apart.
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
        const Lines lines = LinesOf(request, table, request.staffColumn, ReceiptLines::OwnBranchJoin(table));
        const QString category = CategoryColumn(request, lines.table);
        // All texts go in by one arg call: Qt then replaces the markers in a single pass, and a
        // percent sign inside the condition is not taken for a marker.
        ReadEntries(rs,
                    QStringLiteral("select %1 as category,%2 as staff,%3 as sum from %4 where %5 "
                                   "and receipt.section='' and %6 group by %2,%1")
                        .arg(category, staff, CategoryStatAggregate(request, lines), lines.from, lines.counted,
                             request.condition),
                    entries);
    }
    return entries;
}

QList<Entry> ByBranch(IDbRecordset *rs, const Request &request)
{
    // For branches A and B the two statements yield lines A, lines B, repayments A, repayments B;
    // the stable sort below turns this into lines A, repayments A, lines B, repayments B.
    QList<Entry> entries;
    for (const QString &table : {QStringLiteral("detail"), QStringLiteral("repayment")}) {
        if (table == QLatin1String("repayment") && !WithRepayments(request))
            break;
        // The staff column is Server whatever the request holds, and no own-branch filter is
        // added, so request.condition alone limits the branches.
        const Lines lines =
            LinesOf(request, table, QStringLiteral("Server"), ReceiptLines::Join(table, request.begin, request.end));
        const QString category = CategoryColumn(request, lines.table);
        ReadEntries(rs,
                    QStringLiteral("select receipt.section as section,%1 as category,receipt.Server as staff,"
                                   "%2 as sum from %3 where %4 and %5 "
                                   "group by receipt.section,receipt.Server,%1")
                        .arg(category, CategoryStatAggregate(request, lines), lines.from, lines.counted,
                             request.condition),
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
        // ownBranch chooses the join but adds no branch condition, which must already be in
        // request.condition; it makes no difference where a day summary serves.
        const Lines lines = LinesOf(request, table, QStringLiteral("Server"),
                                    request.ownBranch ? ReceiptLines::OwnBranchJoin(table)
                                                      : ReceiptLines::Join(table, request.begin, request.end));
        const QString sql = QStringLiteral("select receipt.Server as staff,%1.category as category,%1.name as name,"
                                           "%2 as sum from %3 where %4 and %5 "
                                           "group by receipt.Server,%1.category,%1.name")
                                .arg(lines.table, CategoryStatAggregate(request, lines), lines.from,
                                     request.condition, lines.counted);
        // Goes on to the repayments even when the lines gave nothing, as a period can hold
        // repayments alone.
        if (Recordset::Query(rs, sql) <= 0)
            continue;
        // The index creates a doctor's list at the first row, so a doctor without rows is absent
        // from the result.
        for (; !rs->IsEOF(); rs->MoveNext())
            figures[Recordset::Field(rs, "staff")].append(
                {Recordset::Field(rs, "category"), Recordset::Field(rs, "name"), CategoryStatNumber(rs, "sum")});
    }
    return figures;
}

} // namespace CategoryStatQueries
