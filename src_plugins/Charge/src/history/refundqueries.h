// The reads of the refund list: refund receipts by state, pricing dates and
// branches, and the pricing dates of the receipts they refund. Every id and
// date reaches SQL quoted; the recordset is the caller's.
#pragma once

#include "bus.h"
#include "receiptrecord.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <functional>

namespace RefundQueries {

// Which branches' refunds: this branch only, every branch, or the listed ones.
enum class Branches { Local, All, Listed };

// Refunds priced from..to, newest first; state 0 all, 1 requested, 2 passed,
// 3 rejected. each gets every row as a detached record.
bool ListRefunds(IDbRecordset *recordset, int state, const QDate &from, const QDate &to, Branches scope,
                 const QStringList &branchIds, const std::function<void(CReceiptRecord &)> &each);
// Pricing date ("YYYYMMDD") of each receipt, by id.
QHash<QString, QString> PricingDates(IDbRecordset *recordset, const QStringList &receiptIds);

} // namespace RefundQueries
