/*
 * Reads refund receipts for a review list and looks up the pricing dates of given receipts.
 * ListRefunds joins a state filter, a date range and a branch filter into one statement and hands
 * each row to a callback as a detached record. PricingDates answers for a whole list of ids with a
 * single query.
 */
#include "refundqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace RefundQueries {

namespace {

constexpr int kRefundType = 3;
// The index is the state: 0 for all, 1 waiting, 2 approved, 3 rejected.
const char *const kStateFilters[] = {"", " and ispayed=0 and iscancel = 0", " and ispayed=1 and iscancel = 0",
                                     " and ispayed=0 and iscancel = 1"};

QString BranchFilter(Branches scope, const QStringList &branchIds)
{
    switch (scope) {
    case Branches::Local:
        return QStringLiteral(" and section=''");
    case Branches::All:
        return QString();
    case Branches::Listed:
        break;
    }
    return QStringLiteral(" and section IN (%1)").arg(SqlQuoteList(branchIds));
}

} // namespace

bool ListRefunds(IDbRecordset *recordset, int state, const QDate &from, const QDate &to, Branches scope,
                 const QStringList &branchIds, const std::function<void(CReceiptRecord &)> &each)
{
    // No listed branch means no rows, and it also keeps an empty IN list out of the statement.
    if (scope == Branches::Listed && branchIds.isEmpty())
        return true;
    // A state outside 0 to 3 shows all refunds; 7, for example, becomes 0.
    const int filter = (state >= 0 && state < 4) ? state : 0;
    const QString sql = QStringLiteral("select * from receipt where type=%1 %2 and date>=%3 and date<=%4 and original<>'' "
                                       "%5 order by date desc")
                            .arg(kRefundType)
                            .arg(QString::fromUtf8(kStateFilters[filter]),
                                 SqlQuote(from.toString(QStringLiteral("yyyyMMdd"))),
                                 SqlQuote(to.toString(QStringLiteral("yyyyMMdd"))), BranchFilter(scope, branchIds));
    if (Recordset::Query(recordset, sql) < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        CReceiptRecord receipt(recordset);
        receipt.CopyRow();
        // Detached, so the callback's record rests on its copied fields and not on the moving
        // cursor.
        receipt.m_pRecordset = nullptr;
        each(receipt);
    }
    return true;
}

QHash<QString, QString> PricingDates(IDbRecordset *recordset, const QStringList &receiptIds)
{
    QHash<QString, QString> dates;
    if (receiptIds.isEmpty())
        return dates;
    const QString sql = QStringLiteral("select id,date from receipt where id IN(%1)").arg(SqlQuoteList(receiptIds));
    // Ids without a row, or a failed read, are simply absent from the result.
    if (Recordset::Query(recordset, sql) <= 0)
        return dates;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        dates.insert(Recordset::Field(recordset, "id"), Recordset::Field(recordset, "date"));
    return dates;
}

} // namespace RefundQueries
