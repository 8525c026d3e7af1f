/*
 * Turns a Request into SQL, runs the statements and returns their rows as plain structs. The
 * condition helpers build the where clauses from the range, staff member, scope and branch, and
 * the public readers combine them with from clauses supplied by the day summaries or the receipt
 * lines. Charged and repaid items prefer a summary and fall back to the single lines when none
 * holds the requested staff column. ReadReport puts the readers together: each fills its own part
 * of one Report, so they can run side by side on different recordsets without sharing anything
 * they write.
 */
#include "financialreportqueries.h"

#include "dayitems.h"
#include "dayrepaid.h"
#include "dayreceipts.h"
#include "dayvisits.h"
#include "firstvisits.h"
#include "receiptlines.h"
#include "sidebyside.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace FinancialReportQueries {

namespace {

// Compared as text, the closing brace makes the end day inclusive: it sorts after the space and
// the digits of a time, so "2024-03-05 23:59:59" is still below "2024-03-05}". The column name
// goes in unquoted and lands in both places of %1.
QString ReportRange(const QString &column, const Request &request)
{
    return QStringLiteral("%1>=%2 and %1<=%3")
        .arg(column, SqlQuote(request.begin.toString(QStringLiteral("yyyy-MM-dd"))),
             SqlQuote(request.end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('}')));
}

// The chosen staff member, the user's scope and the branch, on receipt.
QString StaffAndBranch(const Request &request)
{
    // Each piece starts with " and", so the result can only follow another condition. With every
    // staff member and the default scopes it is " and 1=1 and 1=1", which filters nothing.
    QString condition;
    if (!request.allStaff)
        condition += QStringLiteral(" and receipt.%1=%2").arg(request.staffColumn, SqlQuote(request.staffId));
    // arg() works on the literal alone, not on the condition built so far, so a percent sign in a
    // staff id is not taken for a place marker.
    return condition + QStringLiteral(" and %1 and %2").arg(request.receiptScope, request.receiptBranch);
}

// Paid, not voided receipts of the range, staff member and branch.
QString ReceiptCondition(const Request &request)
{
    // The conditions name the table as receipt, so the from clause they are used with has to
    // provide that alias.
    return ReportRange(QStringLiteral("receipt.oper_time"), request) + StaffAndBranch(request)
           + QStringLiteral(" and receipt.iscancel=0 and receipt.ispayed=1");
}

// The day summaries hold the doctor of each line, every staff being their sum;
// the staff summaries the other kinds.
bool FromDoctors(const Request &request)
{
    // The scope is compared as exact text. Any other spelling of an always true condition counts
    // as a real scope and leads past the doctor summary, because a scope is written on the
    // report's own staff column.
    return DayItems::Serves(request.staffColumn) || (request.allStaff && request.receiptScope == QLatin1String("1=1"));
}

// Empty: the lines are read.
QString ItemsSummary(const Request &request)
{
    // The doctor summary is asked first, so a report on receiver for every staff member with scope
    // "1=1" reads it too. The staff summaries serve the cases left over: one chosen member or a
    // limited scope.
    if (FromDoctors(request))
        return DayItems::From();
    if (DayItems::Staff::Serves(request.staffColumn))
        return DayItems::Staff::From(request.staffColumn);
    return {};
}

// Makes the same choice as ItemsSummary. Keep the two in step, or the charged and the repaid items
// of one report would come from different kinds of source.
QString RepaidSummary(const Request &request)
{
    if (FromDoctors(request))
        return DayRepaid::From();
    if (DayItems::Staff::Serves(request.staffColumn))
        return DayRepaid::Staff::From(request.staffColumn);
    return {};
}

// Visits of the range, by the chosen member's id whatever his kind.
QString VisitCondition(const Request &request)
{
    // Uses visitScope and visitBranch instead of the receipt pair, because those conditions are
    // written on the columns of patlog.
    QString condition = ReportRange(QStringLiteral("patlog.start_patient"), request);
    if (!request.allStaff)
        condition += QStringLiteral(" and patlog.doctor=") + SqlQuote(request.staffId);
    return condition + QStringLiteral(" and %1 and %2").arg(request.visitScope, request.visitBranch);
}

double ReportNumber(IDbRecordset *rs, const char *column) { return Recordset::Field(rs, column).toDouble(); }

} // namespace

Visits CountVisits(IDbRecordset *rs, const Request &request)
{
    Visits visits;
    // A result without rows leaves both counts at 0.
    if (Recordset::Query(rs, QStringLiteral("select bOrigin,sum(visit_count) as number from %1 where %2 group by bOrigin")
                                 .arg(DayVisits::From(DayVisits::Grain::Days), VisitCondition(request))) > 0)
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Only origin 1 counts as a first visit, and each other value is added to the
            // returning ones, hence the += . Groups 0 with 12, 1 with 5 and 2 with 3 give first 5
            // and returning 15.
            const int number = Recordset::Field(rs, "number").toInt();
            (Recordset::Field(rs, "bOrigin").toInt() == 1 ? visits.first : visits.returning) += number;
        }
    return visits;
}

// The kept sums of the chosen staff kind (each receipt once under it), and
// what the range's first-visit patients paid from their own receipts.
Money SumMoney(IDbRecordset *rs, const Request &request, const QStringList &methodColumns)
{
    // Both statements use the same recordset, so the sums have to be read out before the second
    // query replaces them. A statement without a result leaves its fields at 0.
    Money money;
    QString sums = QStringLiteral("sum(fee_fact) as fee_fact,sum(fee_need) as fee_need,sum(fact_cash) as fact_cash,"
                                  "sum(fact_creditcard) as fact_creditcard,sum(fact_card) as fact_card,"
                                  "sum(fact_bonus) as fact_bonus,sum(payBefore) as payBefore");
    // The method columns become bare SQL identifiers and keep their own name as alias, which is
    // how they are read back below. Callers must pass real column names.
    for (const QString &column : methodColumns)
        sums += QStringLiteral(",sum(%1) as %1").arg(column);
    if (Recordset::Query(rs, QStringLiteral("select %1 from %2 where %3%4 and receipt.ispayed=1")
                                 .arg(sums, DayReceipts::From(request.staffColumn),
                                      DayReceipts::Range(request.begin, request.end), StaffAndBranch(request)))
        > 0) {
        money.received = ReportNumber(rs, "fee_fact");
        money.due = ReportNumber(rs, "fee_need");
        money.cash = ReportNumber(rs, "fact_cash");
        money.bank = ReportNumber(rs, "fact_creditcard");
        money.card = ReportNumber(rs, "fact_card");
        money.bonus = ReportNumber(rs, "fact_bonus");
        money.repaid = ReportNumber(rs, "payBefore");
        // A column missing from byColumn means the query gave nothing, while a column without
        // takings is present with 0.
        for (const QString &column : methodColumns)
            money.byColumn.insert(column, ReportNumber(rs, column.toLatin1().constData()));
    }
    // MySQL's straight_join reads the tables in the order they are written, so the order in
    // FirstVisits::Receipts matters for speed. A chosen staff member applies twice here: as the
    // doctor of the visit and in the staff column of the receipt.
    if (Recordset::Query(rs, QStringLiteral("select straight_join sum(receipt.fee_fact) as first from %1 where %2")
                                 .arg(FirstVisits::Receipts(VisitCondition(request)), ReceiptCondition(request)))
        > 0)
        money.firstVisits = ReportNumber(rs, "first");
    return money;
}

namespace {

// Both item lists are read here. withDue is false for statements that select no fee column, and
// due then stays 0.
QList<ItemRow> ReadItemRows(IDbRecordset *rs, const QString &sql, bool withDue)
{
    QList<ItemRow> rows;
    // Zero or less gives an empty list whatever the cause, so callers cannot tell a range without
    // items from a query that brought nothing.
    if (Recordset::Query(rs, sql) <= 0)
        return rows;
    for (; !rs->IsEOF(); rs->MoveNext())
        rows.append({Recordset::Field(rs, "category"), Recordset::Field(rs, "name"), Recordset::Field(rs, "number"),
                     withDue ? ReportNumber(rs, "fee") : 0.0, ReportNumber(rs, "pay")});
    return rows;
}

} // namespace

// Grouping is by name alone, so an item filed under two categories appears once, under the smaller
// category name, with the amounts of both added up.
QList<ItemRow> Items(IDbRecordset *rs, const Request &request)
{
    // Quantities as the lines' double sums print them.
    if (const QString summary = ItemsSummary(request); !summary.isEmpty())
        return ReadItemRows(rs,
                            QStringLiteral("select receipt.name as name,min(receipt.category) as category,"
                                           "cast(sum(receipt.quantity) as double) as number,sum(receipt.discount_fee) "
                                           "as fee,sum(receipt.fact_pay) as pay from %1 where %2%3 group by receipt.name "
                                           "order by category, name")
                                .arg(summary, DayItems::DayRange(request.begin, request.end),
                                     StaffAndBranch(request)),
                            true);
    // No summary holds this staff column, so the single lines are joined to their receipts. Paid
    // and not voided then has to be asked for explicitly, which ReceiptCondition does.
    return ReadItemRows(rs,
                        QStringLiteral("select detail.name as name,min(detail.category) as category,"
                                       "sum(detail.quantity) as number,sum(detail.discount_fee) as fee,"
                                       "sum(detail.fact_pay) as pay from %1 where %2 group by detail.name order by category")
                            .arg(ReceiptLines::Join(QStringLiteral("detail"), request.begin, request.end, !request.allStaff),
                                 ReceiptCondition(request)),
                        true);
}

// Follows the two ways of Items, summary first and then the lines, but sums only what was paid
// back.
QList<ItemRow> RepaidItems(IDbRecordset *rs, const Request &request)
{
    if (const QString summary = RepaidSummary(request); !summary.isEmpty())
        return ReadItemRows(rs,
                            QStringLiteral("select receipt.name as name,min(receipt.category) as category,"
                                           "sum(receipt.fact_pay) as pay from %1 where %2%3 group by receipt.name "
                                           "order by category, name")
                                .arg(summary, DayItems::DayRange(request.begin, request.end),
                                     StaffAndBranch(request)),
                            false);
    return ReadItemRows(rs,
                        QStringLiteral("select repayment.name as name,min(repayment.category) as category,"
                                       "sum(repayment.fact_pay) as pay from %1 where %2 group by repayment.name "
                                       "order by category")
                            .arg(ReceiptLines::Join(QStringLiteral("repayment"), request.begin, request.end, !request.allStaff),
                                 ReceiptCondition(request)),
                        false);
}

Report ReadReport(PFN_BUS_SEND busSend, IDbRecordset *rs, const Request &request, const QStringList &methodColumns,
                  bool withRepaid)
{
    Report report;
    // The lambdas hold references to the local report and to the arguments, so Run must have
    // finished with all of them before this function returns. Each one writes a different member,
    // which is why no lock is needed.
    std::vector<SideBySide::Read> reads = {
        [&](IDbRecordset *r) { report.items = Items(r, request); },
        [&](IDbRecordset *r) { report.money = SumMoney(r, request, methodColumns); },
        [&](IDbRecordset *r) { report.visits = CountVisits(r, request); }};
    // Leaving this read out saves a statement and leaves report.repaid empty.
    if (withRepaid)
        reads.push_back([&](IDbRecordset *r) { report.repaid = RepaidItems(r, request); });
    SideBySide::Run(busSend, rs, reads);
    return report;
}

} // namespace FinancialReportQueries
