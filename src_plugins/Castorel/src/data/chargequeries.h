// Statements of the money reports over the charge module's summaries
// day_receipts, day_items and day_repaid, read only. Amount columns come back under the names
// the report columns carry as header cell names.
#pragma once

#include <QString>
#include <QStringList>

namespace ChargeQueries {

// Sums of the valid receipts per server (kind 1) or per day, those of amounts
// only (the columns a report shows) among fee_need, payBefore, fee_fact,
// cash, bank, card, fact_ybcard, fact_gift, other1 to other5, from the charge
// module's receipts' summary (day_receipts).
QStringList ReceiptTotals(int kind, const QStringList &amounts, const QString &dateCondition, const QString &doctorCondition);

// Per server or day and category: the charged items of the valid receipts,
// summed as paid (fact_pay) or as discounted (discount_fee), as sum, from
// the charge module's day summary (day_items).
QString CategoryTotals(int kind, bool paidAmounts, const QString &dateCondition, const QString &doctorCondition);
// The same for the debts repaid on those receipts, always as paid, from its
// repayments' summary (day_repaid).
QString RepaymentTotals(int kind, const QString &dateCondition, const QString &doctorCondition);

} // namespace ChargeQueries
