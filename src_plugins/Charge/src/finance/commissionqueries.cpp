#include "commissionqueries.h"

#include "feestatoptions.h"
#include "receiptfigures.h"
#include "receiptlines.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QStringList>

namespace CommissionQueries {

namespace {

// Texts starting with the month's prefix: the same rows as LEFT(column, n)
// = prefix, and a key on the column can serve.
QString MonthRange(const QString &column, const QString &prefix)
{
    return QStringLiteral("%1>=%2 and %1<=%3").arg(column, SqlQuote(prefix), SqlQuote(prefix + QLatin1Char('}')));
}

// Rows of (staff, value) added into sums.
void AddStaffValues(IDbRecordset *rs, const QString &sql, double sign, QHash<QString, double> &sums)
{
    if (Recordset::Query(rs, sql) <= 0)
        return;
    for (; !rs->IsEOF(); rs->MoveNext())
        sums[Recordset::Field(rs, "staff")] += sign * Recordset::Field(rs, "value").toDouble();
}

QHash<QString, double> StaffSums(IDbRecordset *rs, const QString &sql)
{
    QHash<QString, double> sums;
    AddStaffValues(rs, sql, 1, sums);
    return sums;
}

// The names of the price-list items ticked in the deduction set: a line
// matches by name, once however many standards share it.
QStringList DeductedNames(IDbRecordset *rs)
{
    QStringList names;
    if (Recordset::Query(rs, QStringLiteral("SELECT DISTINCT standard.name AS name FROM standard JOIN account_stand "
                                            "ON account_stand.id=standard.id WHERE account_stand.type=%1 AND "
                                            "account_stand.checked<>0")
                                 .arg(FeeStatOptions::kDeductedSet))
        <= 0)
        return names;
    for (; !rs->IsEOF(); rs->MoveNext())
        names << Recordset::Field(rs, "name");
    return names;
}

} // namespace

// What each doctor's paid receipts took in the month, less what was paid
// in them for the ticked items (lines, and debts on them repaid that month).
QHash<QString, double> Achievements(IDbRecordset *rs, const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    const QString range =
        MonthRange(QStringLiteral("receipt.oper_time"), month.toString(QStringLiteral("yyyy-MM")));
    QHash<QString, double> achievements;
    AddStaffValues(rs,
                   QStringLiteral("SELECT receipt.Server AS staff,%1 AS value FROM receipt WHERE receipt.iscancel=0 "
                                  "AND %2 GROUP BY receipt.Server")
                       .arg(ReceiptFigures::Sum(QStringLiteral("fee_fact"), QStringLiteral("receipt.")), range),
                   1, achievements);
    const QStringList deducted = DeductedNames(rs);
    if (deducted.isEmpty())
        return achievements;
    for (const QString &lines : {QStringLiteral("detail"), QStringLiteral("repayment")})
        AddStaffValues(rs,
                       QStringLiteral("SELECT receipt.Server AS staff,SUM(%1.fact_pay) AS value FROM %2 WHERE %3 "
                                      "AND %4 AND %1.name IN (%5) GROUP BY receipt.Server")
                           .arg(lines, ReceiptLines::Join(lines, first, first.addMonths(1).addDays(-1)),
                                ReceiptFigures::LinesCounted(), range, SqlQuoteList(deducted)),
                       -1, achievements);
    return achievements;
}

QHash<QString, double> LabCosts(IDbRecordset *rs, const QDate &month)
{
    return StaffSums(rs, QStringLiteral("SELECT doctor AS staff,SUM(cost) AS value FROM task WHERE %1 AND clearState=2 "
                                        "GROUP BY doctor")
                             .arg(MonthRange(QStringLiteral("date_send"), month.toString(QStringLiteral("yyyyMM")))));
}

QHash<QString, double> MaterialCosts(IDbRecordset *rs, const QDate &month)
{
    return StaffSums(rs, QStringLiteral("SELECT receiver AS staff,SUM(IF(type=2,price*quantity,0)-IF(type=3,price*"
                                        "quantity,0)) AS value FROM resinfo WHERE %1 GROUP BY receiver")
                             .arg(MonthRange(QStringLiteral("date"), month.toString(QStringLiteral("yyyyMM")))));
}

} // namespace CommissionQueries
