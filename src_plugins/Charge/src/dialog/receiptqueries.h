// The reads of the charge dialog: one receipt, its lines, the patient's
// earlier balance, his open debts and the repayments made with a receipt.
// Every id reaches SQL quoted; the recordset is the caller's.
#pragma once

#include "bus.h"
#include "detailrecord.h"
#include "receiptrecord.h"
#include "recordcache.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ReceiptQueries {

// An open debt of an earlier receipt's line.
struct DebtLine {
    QString detailId;
    QString receiptId;
    QString fid;
    QString date;        // "YYYY-MM-DD" of the paying time
    QString name;
    QString category;
    QString finance;
    QString alias;
    QString finance2;
    double outstanding = 0;
};

// A repayment saved with a receipt.
struct RepaidLine {
    QString id;
    QString detailId;
    QString fid;         // number of the indebted receipt
    QString name;
    double factPay = 0;
};

// A rejected refund moved no money: the condition that finds one, and what
// every sum over receipts appends (" and not ...") to leave it out.
QString RejectedRefund();
QString NotRejectedRefund();

bool PatientExists(IDbRecordset *recordset, const QString &patientId);
enum class Found { Row, None, Failed };
// The row into receipt, detached; None when there is none, Failed when the read failed.
Found ReadReceipt(IDbRecordset *recordset, const QString &id, CReceiptRecord &receipt);
// The same; false when there is none or the read failed.
bool LoadReceipt(IDbRecordset *recordset, const QString &id, CReceiptRecord &receipt);
// Appends the receipt's lines as detached records.
bool LoadDetails(IDbRecordset *recordset, const QString &receiptId, CRecordCache<CDetailRecord> &lines);
// Sum of fee_fact - fee_need over the patient's local receipts but excludedId.
// The reads below are empty when the read failed.
std::optional<double> PriorBalance(IDbRecordset *recordset, const QString &patientId, const QString &excludedId);
// Open debts of paid, valid, non-refund receipts up to the end of chargeDate
// ("YYYY-MM-DD"), other than excludedId.
std::optional<QList<DebtLine>> OpenDebts(IDbRecordset *recordset, const QString &patientId,
                                         const QString &excludedId, const QString &chargeDate);
std::optional<QList<RepaidLine>> Repayments(IDbRecordset *recordset, const QString &receiptId);

// The checkout desk's lists: every priced, unpaid receipt of this branch but
// refunds, by pricing date; and the receipts paid on day ("YYYY-MM-DD"),
// only those receiver took when receiver is not empty.
bool UnpaidReceipts(IDbRecordset *recordset, bool ascending, CRecordCache<CReceiptRecord> &receipts);
bool PaidReceipts(IDbRecordset *recordset, const QString &day, const QString &receiver,
                  CRecordCache<CReceiptRecord> &receipts);
// The stored names of the listed receipts' patients in one read, so a list
// asks the patients' module a row at a time only for those not found.
QHash<QString, QString> ClientNames(IDbRecordset *recordset, const QList<const QList<CReceiptRecord *> *> &lists);

} // namespace ReceiptQueries
