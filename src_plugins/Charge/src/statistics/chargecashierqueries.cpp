/*
 * Builds grouped SQL sums over receipts and member-card operations, runs them on the caller's
 * recordset and copies the rows into plain structs. The statements by day share one reader, which
 * finds each figure by the alias its statement gives it, so alias lists and statements have to
 * agree. The one recordset serves every statement in turn, and each result is read out before the
 * next query runs. The list functions append to the caller's list and return false on a failed
 * query, while a user's own takings fall back to 0.
 */
#include "chargecashierqueries.h"

#include "dayreceipts.h"
#include "receiptfigures.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QStringList>

#include <iterator>

namespace ChargeCashierQueries {

namespace {

// Only DiscountsByCashier filters on this type; the statements of ReceiptDays and OwnSum put no
// condition on it themselves.
constexpr int kCashierRefundType = 3;

double CashierNumber(IDbRecordset *rs, const char *column)
{
    const char *value = rs->GetField(column);
    return value ? QByteArray(value).toDouble() : 0.0;
}

// The last day followed by "}" takes every time of that day.
QString CashierRange(const char *column, const QDate &begin, const QDate &end)
{
    // This relies on comparing text: for 5 March 2024 alone the bounds are '2024-03-05' and
    // '2024-03-05}'. '2024-03-05 23:59:59' lies within them because a space sorts before '}', and
    // '2024-03-06' lies beyond.
    return QStringLiteral("%1>=%2 and %1<=%3")
        .arg(QString::fromLatin1(column), SqlQuote(begin.toString(QStringLiteral("yyyy-MM-dd"))),
             SqlQuote(end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('}')));
}

// With no cashier given, rows whose receiver is empty or null drop out, since a null compared with
// '' is not true. DiscountsByCashier has its own condition and keeps such rows.
QString CashierCondition(const QString &cashierId)
{
    return cashierId.isEmpty() ? QStringLiteral("receiver<>''") : QStringLiteral("receiver=") + SqlQuote(cashierId);
}

// Paired by position with kReceiptColumns: index 5, for instance, yields fact_creditcard under the
// name charge_bank. A new figure goes into both arrays at the same place.
const char *const kReceiptFigures[] = {"charge_fee",    "charge_cash",        "charge_card",   "charge_fact_ybcard",
                                       "charge_bonus",  "charge_bank",        "charge_fact_gift", "charge_other1",
                                       "charge_other2", "charge_other3",      "charge_other4", "charge_other5"};
// Each figure of kReceiptFigures from its receipt column.
const char *const kReceiptColumns[] = {"fee_fact", "fact_cash", "fact_card", "fact_ybcard", "fact_bonus",
                                       "fact_creditcard", "fact_gift", "other1", "other2", "other3",
                                       "other4", "other5"};
// Catches a missing entry only; two entries swapped in one array would still compile and put
// amounts under the wrong names.
static_assert(std::size(kReceiptColumns) == std::size(kReceiptFigures));

QString ReceiptDayFigures()
{
    QStringList sums;
    for (size_t i = 0; i < std::size(kReceiptColumns); ++i)
        sums << QStringLiteral("%1 as %2").arg(ReceiptFigures::Sum(QString::fromLatin1(kReceiptColumns[i])),
                                              QString::fromLatin1(kReceiptFigures[i]));
    return sums.join(QStringLiteral(", "));
}

// CardDays writes these aliases out by hand in its statement, so a name changed here must change
// there too.
const char *const kCardFigures[] = {"fill_fee",    "fill_cash",   "fill_bank",   "fill_fact_ybcard",
                                    "fill_fact_gift", "fill_other1", "fill_other2", "fill_other3",
                                    "fill_other4", "fill_other5"};

// N is deduced from the array, so the receipt and card lists, which differ in length, pass through
// without a count. Rows already in the list stay.
template <size_t N>
bool ReadCashierDays(IDbRecordset *rs, const QString &sql, const char *const (&figures)[N], bool cards,
                     QList<CashierDay> &rows)
{
    // Only a negative result is a failure; an empty result returns true and adds nothing.
    if (Recordset::Query(rs, sql) < 0)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        CashierDay day;
        day.receiver = Recordset::Field(rs, "receiver");
        day.date = Recordset::Field(rs, "date");
        // The receipt statement selects no opertype, so the field is read for cards only and stays
        // 0 for receipts.
        day.operType = cards ? int(CashierNumber(rs, "opertype")) : 0;
        for (const char *figure : figures)
            day.figures.insert(QString::fromLatin1(figure), CashierNumber(rs, figure));
        rows.append(day);
    }
    return true;
}

// A failed query, no row and a null sum all give 0, so the caller cannot tell a failure from a day
// without takings.
double OwnSum(IDbRecordset *rs, const char *sum, const char *column, const QDate &day, const QString &userId)
{
    const QString sql = QStringLiteral("select %1 as sum from receipt where %2 and %3=%4 and iscancel=0")
                            .arg(ReceiptFigures::Sum(QString::fromLatin1(sum)), CashierRange("oper_time", day, day),
                                 QString::fromLatin1(column), SqlQuote(userId));
    return Recordset::Query(rs, sql) > 0 ? CashierNumber(rs, "sum") : 0.0;
}

} // namespace

bool DiscountsByCashier(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
                        QList<DiscountRow> &rows)
{
    // Without a cashier there is no condition on receiver at all, so receipts with an empty
    // receiver form a group of their own.
    const QString cashier = cashierId.isEmpty() ? QString() : QStringLiteral(" and receiver=") + SqlQuote(cashierId);
    // The paid key would lead the server through every paid receipt row by
    // row; the range on the time serves better. So would the section's keys
    // on a clinic's own table, whose share of the section the server takes
    // for half.
    const QString sql = QStringLiteral("select sum(fee_total-fee_need) as sum, plan, count(id) as count, receiver "
                                       "from receipt IGNORE INDEX (paid, section_paid, section_unpaid) where %1%2 and iscancel=0 and ispayed=1 and type<>%3 and "
                                       "section='' group by receiver, plan order by receiver, plan")
                            .arg(CashierRange("oper_time", begin, end), cashier)
                            .arg(kCashierRefundType);
    if (Recordset::Query(rs, sql) < 0)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext())
        rows.append({Recordset::Field(rs, "receiver"), Recordset::Field(rs, "plan"), CashierNumber(rs, "sum"),
                     Recordset::Field(rs, "count")});
    return true;
}

// The condition grain='d' keeps to the rows by day, because each row's period is handed out as the
// date.
bool ReceiptDays(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
                 QList<CashierDay> &rows)
{
    // The cashiers' kept sums by day.
    const QString sql =
        QStringLiteral("select Receiver as receiver, period as date, %1 from %2 where grain='d' and %3 and %4 "
                       "and section='' group by Receiver, period order by Receiver, period")
            .arg(ReceiptDayFigures(), DayReceipts::From(QStringLiteral("Receiver")), CashierRange("period", begin, end),
                 CashierCondition(cashierId));
    return ReadCashierDays(rs, sql, kReceiptFigures, false, rows);
}

// Grouping by opertype too means one cashier's day can give up to three rows: a top-up and a
// refund on the same day arrive as two with equal receiver and date. Their order within the day is
// not fixed, so a reader has to combine them by key.
bool CardDays(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
              QList<CashierDay> &rows)
{
    // The time as a range, not its first ten characters, so that a key on it serves.
    const QString sql =
        QStringLiteral("select receiver, left(operdate,10) as date, opertype, sum(operfee) as fill_fee, "
                       "sum(cash) as fill_cash, sum(bank) as fill_bank, sum(fact_ybcard) as fill_fact_ybcard, "
                       "sum(fact_gift) as fill_fact_gift, sum(other1) as fill_other1, sum(other2) as fill_other2, "
                       "sum(other3) as fill_other3, sum(other4) as fill_other4, sum(other5) as fill_other5 "
                       "from tessimoroper where (opertype=1 or opertype=2 or opertype=10) and %1 and operfee<>0 "
                       "and %2 group by receiver, left(operdate,10), opertype order by receiver, left(operdate,10)")
            .arg(CashierCondition(cashierId), CashierRange("operdate", begin, end));
    return ReadCashierDays(rs, sql, kCardFigures, true, rows);
}

// A role whose bit is not set costs no query and stays 0. The same receipt counts under several
// roles if the user fills several of its columns, so the four figures are not parts of one total.
OwnDay OwnTakings(IDbRecordset *rs, const QDate &day, const QString &userId, int32_t sortBits)
{
    OwnDay own;
    if (sortBits & WORKER_SORT_DOCTOR)
        own.doctor = OwnSum(rs, "fee_fact", "Server", day, userId);
    if (sortBits & WORKER_SORT_NURSE)
        own.nurse = OwnSum(rs, "fee_fact", "Business", day, userId);
    if (sortBits & WORKER_SORT_ASSISTANT_DOCTOR)
        own.assistant = OwnSum(rs, "fee_fact", "assist_server", day, userId);
    if (sortBits & WORKER_SORT_CASHIER)
        own.cashier = OwnSum(rs, "fact_cash", "Receiver", day, userId);
    return own;
}

} // namespace ChargeCashierQueries
