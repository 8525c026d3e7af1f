// The reads and writes of the charge history view, the unpaid receipts
// picker and the adjusting of a paid receipt. Every id reaches SQL quoted;
// the recordset is the caller's.
#pragma once

#include "bus.h"
#include "detailrecord.h"
#include "receiptrecord.h"
#include "recordcache.h"
#include "repaymentrecord.h"

#include <QString>

namespace HistoryQueries {

// A patient's receipts: voided ones only with showCanceled, other branches'
// only with showOuter, by pricing date.
bool PatientReceipts(IDbRecordset *recordset, const QString &patientId, bool showCanceled, bool showOuter,
                     bool ascending, CRecordCache<CReceiptRecord> &receipts);
bool Repayments(IDbRecordset *recordset, const QString &receiptId, CRecordCache<CRepaymentRecord> &rows);
// The patient's stored balance; 0 without a charge_total row.
double StoredBalance(IDbRecordset *recordset, const QString &patientId);

// Every priced receipt of this branch neither paid nor voided, by pricing date.
bool UnpaidReceipts(IDbRecordset *recordset, bool ascending, CRecordCache<CReceiptRecord> &receipts);

// A refund or void receipt that is not voided names this one.
bool HasOpenReversal(IDbRecordset *recordset, const QString &receiptId);

} // namespace HistoryQueries
