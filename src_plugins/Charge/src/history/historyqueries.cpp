// The reads and writes of the charge history windows.
#include "historyqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace HistoryQueries {

// Each filter only narrows the statement, so with both flags set the patient's receipts come
// unfiltered.
bool PatientReceipts(IDbRecordset *recordset, const QString &patientId, bool showCanceled, bool showOuter,
                     bool ascending, CRecordCache<CReceiptRecord> &receipts)
{
    QString sql = QStringLiteral("select * from receipt where client=%1").arg(SqlQuote(patientId));
    if (!showCanceled)
        sql += QStringLiteral(" and iscancel=0");
    // An empty section marks a receipt of this branch.
    if (!showOuter)
        sql += QStringLiteral(" and section=''");
    sql += ascending ? QStringLiteral(" order by date") : QStringLiteral(" order by date desc");
    return receipts.Append(recordset, sql);
}

bool Repayments(IDbRecordset *recordset, const QString &receiptId, CRecordCache<CRepaymentRecord> &rows)
{
    return rows.Append(recordset, QStringLiteral("select * from repayment where receipt=%1").arg(SqlQuote(receiptId)));
}

double StoredBalance(IDbRecordset *recordset, const QString &patientId)
{
    const QString sql = QStringLiteral("select * from charge_total where client=%1").arg(SqlQuote(patientId));
    // A failed read gives 0 just as a missing row does, so 0 does not prove that the patient has a
    // stored balance.
    if (Recordset::Query(recordset, sql) <= 0)
        return 0;
    return Recordset::Field(recordset, "balance").toDouble();
}

bool UnpaidReceipts(IDbRecordset *recordset, bool ascending, CRecordCache<CReceiptRecord> &receipts)
{
    // Only these seven columns are read, so the other fields of the cached records hold nothing
    // from the database. The ascending order needs no suffix, since SQL sorts that way by default.
    return receipts.Append(recordset, QStringLiteral("select id,client,date,fee_need,fee_fact,server,note from receipt "
                                                     "where ispayed=0 and iscancel=0 and section='' order by date%1")
                                          .arg(ascending ? QString() : QStringLiteral(" desc")));
}

bool HasOpenReversal(IDbRecordset *recordset, const QString &receiptId)
{
    // A rejected refund has iscancel=1 and is passed over. CChargeRefunds::Refusal applies the
    // same test before a new request.
    return Recordset::Query(recordset, QStringLiteral("select id from receipt where original=%1 and iscancel=0")
                                           .arg(SqlQuote(receiptId)))
           > 0;
}

} // namespace HistoryQueries
