/*
 * Writes the SQL of the statistics by staff member, branch and payment method, runs it and gathers
 * the rows into structs or maps by key. Statements draw on kept sums where these serve, and
 * otherwise on the tables themselves. The branch figures come from four separate statements whose
 * results are merged by section once all have run. A failed staff query is reported as false; in
 * the branch and payment figures it only leaves amounts at zero or rows out.
 */
#include "chargestatqueries.h"

#include "dayreceipts.h"
#include "dayvisits.h"
#include "firsttakings.h"
#include "receiptfigures.h"
#include "sidebyside.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QMap>

#include <cmath>
#include <vector>

namespace ChargeStatQueries {

namespace {

constexpr int kStatRefundType = 3;

// The bare day works as a lower bound for text with a time, because a prefix sorts before anything
// longer: '2024-03-05' comes before '2024-03-05 00:00:00'.
QString StatDay(const QDate &date)
{
    return SqlQuote(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// "yyyy-MM-dd}" sorts after every time of that day.
QString StatDayEnd(const QDate &date, const char *format = "yyyy-MM-dd")
{
    // The format must match how the column stores its days, since the comparison is by characters;
    // with "yyyyMMdd" the bound reads '20240305}'.
    return SqlQuote(date.toString(QString::fromLatin1(format)) + QLatin1Char('}'));
}

QString StatRange(const char *column, const QDate &begin, const QDate &end)
{
    return QStringLiteral("%1>=%2 and %1<=%3").arg(QString::fromLatin1(column), StatDay(begin), StatDayEnd(end));
}

// Null reads as 0, so a sum over nothing needs no special case in the callers.
double StatNumber(IDbRecordset *rs, const char *column)
{
    const char *value = rs->GetField(column);
    return value ? QByteArray(value).toDouble() : 0.0;
}

// Takes whole numbers only: "12" gives 12, but "12.0" gives 0, so the column has to arrive without
// a decimal point.
int StatCount(IDbRecordset *rs, const char *column)
{
    const char *value = rs->GetField(column);
    return value ? QByteArray(value).toInt() : 0;
}

} // namespace

// Column names and conditions enter the text as they stand and must already be valid SQL. Each sum
// keeps its column's name as alias and the staff column becomes id; SumByStaff reads them back by
// these names.
QString StaffSumStatement(const StaffSumRequest &request)
{
    QString select = request.byBranch ? QStringLiteral("section,") : QString();
    // Every piece ends in a comma because the staff column always follows. By branch with fee_fact
    // alone, the list reads section, then the sum as fee_fact, then the staff column as id.
    for (const QString &column : request.sumColumns)
        select += QStringLiteral("%1 as %2,").arg(ReceiptFigures::Sum(column), column);
    // Serves both grouping and ordering, so section has to stand first for a branch's staff to
    // come out together.
    const QString grouping = request.byBranch ? QStringLiteral("section,") + request.staffColumn : request.staffColumn;
    // The kept sums of the staff kind, by month and by day.
    if (DayReceipts::Serves(request.staffColumn))
        return QStringLiteral("select %1 %2 as id from %3 where %4 and %5 and %6 group by %7 order by %7")
            .arg(select, request.staffColumn, DayReceipts::From(request.staffColumn),
                 DayReceipts::Range(request.begin, request.end), request.branchCondition, request.staffCondition,
                 grouping);
    // One branch (or none) leaves the grouping in the order of the cashier's or
    // the doctor's key, which the server would then walk whole, row by row
    // (a year of one branch: 35 s instead of 2.5): the range goes first.
    return QStringLiteral("select %1 %2 as id from receipt IGNORE INDEX FOR GROUP BY (receiver, server_time) "
                          "IGNORE INDEX FOR ORDER BY (receiver, server_time) where %3 and %4 and iscancel=0 and %5 "
                          "group by %6 order by %6")
        .arg(select, request.staffColumn, StatRange("oper_time", request.begin, request.end), request.branchCondition,
             request.staffCondition, grouping);
}

bool SumByStaff(IDbRecordset *rs, const StaffSumRequest &request, QList<StaffSumRow> &rows)
{
    const QString sql = StaffSumStatement(request);
    // A range without receipts is not a failure: it returns true with no rows added.
    if (Recordset::Query(rs, sql) < 0)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        StaffSumRow row;
        // Section is selected only for a request by branch, so it must not be read otherwise.
        row.section = request.byBranch ? Recordset::Field(rs, "section") : QString();
        row.staffId = Recordset::Field(rs, "id");
        // Each requested column gets an entry, 0 for a null, so a window can look up its columns
        // without checking for gaps.
        for (const QString &column : request.sumColumns)
            row.sums.insert(column, StatNumber(rs, column.toLatin1().constData()));
        rows.append(row);
    }
    return true;
}

// Only builds text and touches no recordset, so the statements can be had without running them.
TakingsStatements TakingsByBranchStatements(const QDate &begin, const QDate &end)
{
    TakingsStatements statements;
    // The takings from the kept sums (each receipt once, under its doctor).
    statements.takings = QStringLiteral("select receipt.section, %1 as fee_fact, %2 as fee_need, %3 as payBefore "
                                        "from %4 where %5 group by receipt.section")
                             .arg(ReceiptFigures::Sum(QStringLiteral("fee_fact")),
                                  ReceiptFigures::Sum(QStringLiteral("fee_need")),
                                  ReceiptFigures::Sum(QStringLiteral("payBefore")),
                                  DayReceipts::From(QStringLiteral("Server")), DayReceipts::Range(begin, end));
    // What the range's first-visit patients paid in it, kept by their first visits' days.
    statements.firstVisitTakings = FirstTakings::BySection(begin, end);
    // A section can return several rows here, one for each bOrigin value, which ReadVisits adds
    // together.
    statements.visits = QStringLiteral("select section, bOrigin, sum(visit_count) as number from %1 where %2 "
                                       "group by section, bOrigin")
                            .arg(DayVisits::From(DayVisits::Grain::Days), StatRange("patlog.start_patient", begin, end));
    // Unlike the visits, patient days are compared without dashes: 5 March 2024 runs from
    // '20240305' to '20240305}'. Dashed bounds would sort wrongly against such text, as '-' comes
    // before the digits.
    statements.newPatients =
        QStringLiteral("select section, count(*) as number from patient where start_patient>=%1 and "
                       "start_patient<=%2 group by section")
            .arg(SqlQuote(begin.toString(QStringLiteral("yyyyMMdd"))), StatDayEnd(end, "yyyyMMdd"));
    return statements;
}

namespace {

void ReadVisits(IDbRecordset *rs, const QString &sql, QHash<QString, BranchTakings> &byBranch)
{
    if (Recordset::Query(rs, sql) > 0)
        for (; !rs->IsEOF(); rs->MoveNext()) {
            BranchTakings &branch = byBranch[Recordset::Field(rs, "section")];
            const int number = StatCount(rs, "number");
            // First visits are a part of all visits, not a separate count. Rows of 4 with bOrigin
            // 1 and 6 with bOrigin 0 give 4 first visits and 10 visits.
            if (StatCount(rs, "bOrigin") == 1)
                branch.firstVisits += number;
            branch.visits += number;
        }
}

// Plain assignment is enough because the statement groups by section alone.
void ReadNewPatients(IDbRecordset *rs, const QString &sql, QHash<QString, BranchTakings> &byBranch)
{
    if (Recordset::Query(rs, sql) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            byBranch[Recordset::Field(rs, "section")].newPatients = StatCount(rs, "number");
}

void ReadTakings(IDbRecordset *rs, const QString &sql, QHash<QString, BranchTakings> &byBranch)
{
    if (Recordset::Query(rs, sql) > 0)
        for (; !rs->IsEOF(); rs->MoveNext()) {
            BranchTakings &branch = byBranch[Recordset::Field(rs, "section")];
            // A need of 300 with 50 in payBefore makes 350 due.
            branch.due = StatNumber(rs, "fee_need") + StatNumber(rs, "payBefore");
            branch.received = StatNumber(rs, "fee_fact");
        }
}

void ReadFirstVisitTakings(IDbRecordset *rs, const QString &sql, QHash<QString, BranchTakings> &byBranch)
{
    if (Recordset::Query(rs, sql) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            byBranch[Recordset::Field(rs, "section")].firstVisitReceived = StatNumber(rs, "first");
}

} // namespace

// The visits, the new patients and the receipts side by side: over a year
// each statement waits on its own keys.
QHash<QString, BranchTakings> TakingsByBranch(PFN_BUS_SEND busSend, IDbRecordset *rs, const QDate &begin,
                                              const QDate &end)
{
    const TakingsStatements sql = TakingsByBranchStatements(begin, end);
    // Each reader fills a map of its own: looking up a missing section inserts it, and a QHash
    // must not be changed by several threads at once. The lambdas hold these locals by reference,
    // so the merge may start only after Run has finished with them.
    QHash<QString, BranchTakings> visits, created, takings, firsts;
    // Each lambda queries the recordset it is handed, not rs, since one recordset cannot hold two
    // open results.
    SideBySide::Run(busSend, rs,
                    {[&](IDbRecordset *r) { ReadTakings(r, sql.takings, takings); },
                     [&](IDbRecordset *r) { ReadFirstVisitTakings(r, sql.firstVisitTakings, firsts); },
                     [&](IDbRecordset *r) { ReadVisits(r, sql.visits, visits); },
                     [&](IDbRecordset *r) { ReadNewPatients(r, sql.newPatients, created); }});
    // The merge copies field by field, as assigning a whole BranchTakings would reset the takings
    // to zero. A section found only in visits or new patients still gets an entry, with nothing
    // due or received.
    QHash<QString, BranchTakings> byBranch = takings;
    for (auto it = firsts.cbegin(); it != firsts.cend(); ++it)
        byBranch[it.key()].firstVisitReceived = it->firstVisitReceived;
    for (auto it = visits.cbegin(); it != visits.cend(); ++it) {
        byBranch[it.key()].visits = it->visits;
        byBranch[it.key()].firstVisits = it->firstVisits;
    }
    for (auto it = created.cbegin(); it != created.cend(); ++it)
        byBranch[it.key()].newPatients = it->newPatients;
    return byBranch;
}

// Every figure in one pass over the range, grouped by the notes of all the
// methods together (few combinations); each method's notes are summed here.
// A statement per method read the year's receipts once each.
QList<PaymentRow> SplitByPayment(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
                                 const QList<PAY_METHOD> &methods)
{
    // The cashiers' kept sums carry the notes.
    QString where = DayReceipts::Range(begin, end);
    // An empty id adds no condition, so receipts without a receiver count too.
    if (!cashierId.isEmpty())
        where += QStringLiteral(" and receiver=") + SqlQuote(cashierId);
    where += QStringLiteral(" and type<>%1 and section=''").arg(kStatRefundType);
    // The position in this list ties everything together: entry i is summed as column s followed
    // by i, collected in byMethod[i] and named from byNote[i]. Bank card is always entry 0, which
    // also ensures that the group by clause has at least one column.
    QList<PAY_METHOD> byNote;
    PAY_METHOD bank;
    bank.name = QStringLiteral("银行卡");
    bank.column = QStringLiteral("fact_creditcard");
    bank.noteColumn = QStringLiteral("banknote");
    bank.enabled = true;
    byNote << bank;
    for (const PAY_METHOD &method : methods)
        if (method.enabled)
            byNote << method;
    QStringList select = {ReceiptFigures::Sum(QStringLiteral("fact_cash")) + QStringLiteral(" as cash"),
                          ReceiptFigures::Sum(QStringLiteral("fact_card")) + QStringLiteral(" as card")};
    QStringList noteColumns;
    for (qsizetype i = 0; i < byNote.size(); ++i) {
        select << QStringLiteral("%1 as s%2").arg(ReceiptFigures::Sum(byNote[i].column)).arg(i);
        // Two methods may share a note column; it is selected and grouped once, and both read it
        // by name.
        if (!noteColumns.contains(byNote[i].noteColumn))
            noteColumns << byNote[i].noteColumn;
    }
    select << noteColumns;
    double cash = 0, card = 0;
    // QMap merges equal notes and hands them back in sorted order, which sets the order of the
    // rows within a method.
    std::vector<QMap<QString, double>> byMethod(size_t(byNote.size()));
    if (Recordset::Query(rs, QStringLiteral("select %1 from %2 where %3 group by %4")
                                 .arg(select.join(QLatin1Char(',')), DayReceipts::From(QStringLiteral("Receiver")), where,
                                      noteColumns.join(QLatin1Char(','))))
        > 0)
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Cash and card have no note, so their amounts are added over all note combinations.
            cash += StatNumber(rs, "cash");
            card += StatNumber(rs, "card");
            // One method's note recurs in rows that differ in another's. With 100 under bank note
            // A and other note X, and 50 under A and Y, bank note A comes to 150.
            for (qsizetype i = 0; i < byNote.size(); ++i)
                byMethod[size_t(i)][Recordset::Field(rs, byNote[i].noteColumn.toLatin1().constData())] +=
                    StatNumber(rs, QStringLiteral("s%1").arg(i).toLatin1().constData());
        }
    // These two rows stand even at zero, so after a failed query the result is just them, both 0.
    QList<PaymentRow> rows = {{QStringLiteral("现金"), QString(), cash}, {QStringLiteral("会员卡"), QString(), card}};
    // Receipts not paid by a method still bring its note group, often an empty note with amount 0,
    // and the threshold drops it along with rounding remainders. The absolute value keeps negative
    // sums such as -20.
    for (qsizetype i = 0; i < byNote.size(); ++i)
        for (auto it = byMethod[size_t(i)].cbegin(); it != byMethod[size_t(i)].cend(); ++it)
            if (std::fabs(it.value()) >= 0.0001)
                rows.append({byNote[i].name, it.key(), it.value()});
    return rows;
}

} // namespace ChargeStatQueries
