/*
 * Computes a doctor's commission figures for one month, each from SUM statements that return their
 * result in a column named value. The month is turned into a text prefix in the form the date
 * column uses, and the prefix into a range condition. The statements of a figure run one after
 * another on the caller's recordset.
 */
#include "commissionqueries.h"

#include "feestatoptions.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace CommissionQueries {

namespace {

// Texts starting with the month's prefix: the same rows as LEFT(column, n)
// = prefix, and a key on the column can serve.
QString MonthRange(const QString &column, const QString &prefix)
{
    // The closing brace sorts after digits and the hyphen, so it ends the range: "2024-05" runs up
    // to "2024-05}", which takes in "2024-05-31 23:59:59" but not "2024-06-01".
    return QStringLiteral("%1>=%2 and %1<=%3").arg(column, SqlQuote(prefix), SqlQuote(prefix + QLatin1Char('}')));
}

double CommissionValue(IDbRecordset *rs, const QString &sql)
{
    if (Recordset::Query(rs, sql) <= 0)
        return 0;
    return Recordset::Field(rs, "value").toDouble();
}

} // namespace

// A line counts once however many standards share its name.
double Achievement(IDbRecordset *rs, const QDate &month, const QString &doctorId)
{
    // Both statements share this condition, so takings and deduction cover the same receipts. This
    // column is matched with a hyphen in the month, the dates of the other two figures without.
    const QString receipts = QStringLiteral("receipt.Server=%1 and receipt.iscancel=0 and %2")
                                 .arg(SqlQuote(doctorId),
                                      MonthRange(QStringLiteral("receipt.oper_time"), month.toString(QStringLiteral("yyyy-MM"))));
    const double takings =
        CommissionValue(rs, QStringLiteral("SELECT SUM(receipt.fee_fact) AS value FROM receipt WHERE %1").arg(receipts));
    const double deducted = CommissionValue(
        rs, QStringLiteral("SELECT SUM(detail.price*detail.quantity) AS value FROM receipt JOIN detail ON "
                           "receipt.id=detail.receipt WHERE %1 AND EXISTS (SELECT 1 FROM standard JOIN account_stand "
                           "ON account_stand.id=standard.id WHERE standard.name=detail.name AND account_stand.type=%2 "
                           "AND account_stand.checked<>0)")
                .arg(receipts)
                .arg(FeeStatOptions::kDeductedSet));
    return takings - deducted;
}

double LabCost(IDbRecordset *rs, const QDate &month, const QString &doctorId)
{
    return CommissionValue(rs, QStringLiteral("SELECT SUM(cost) AS value FROM task WHERE %1 AND doctor=%2 AND "
                                              "clearState=2")
                                   .arg(MonthRange(QStringLiteral("date_send"), month.toString(QStringLiteral("yyyyMM"))),
                                        SqlQuote(doctorId)));
}

double MaterialCost(IDbRecordset *rs, const QDate &month, const QString &doctorId)
{
    // Rows of other types add 0. Five pieces of type 2 at 20 and one of type 3 at 20 give 100 - 20
    // = 80.
    return CommissionValue(rs, QStringLiteral("SELECT SUM(IF(type=2,price*quantity,0)-IF(type=3,price*quantity,0)) "
                                              "AS value FROM resinfo WHERE %1 AND receiver=%2")
                                   .arg(MonthRange(QStringLiteral("date"), month.toString(QStringLiteral("yyyyMM"))),
                                        SqlQuote(doctorId)));
}

} // namespace CommissionQueries
