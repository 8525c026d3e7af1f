#include "chargequeries.h"

#include "reportfilter.h"

namespace ChargeQueries {

namespace {

QString ChargeRowKey(int kind)
{
    return kind == ReportFilter::kByDoctor ? QStringLiteral("Server") : QStringLiteral("date");
}

} // namespace

QStringList ReceiptTotals(int kind, const QStringList &amounts, const QString &dateCondition,
                          const QString &doctorCondition)
{
    // Result name and column.
    static const QList<QPair<QString, QString>> kReceiptAmounts = {
        {QStringLiteral("fee_need"), QStringLiteral("fee_need")},     {QStringLiteral("payBefore"), QStringLiteral("payBefore")},
        {QStringLiteral("fee_fact"), QStringLiteral("fee_fact")},     {QStringLiteral("cash"), QStringLiteral("fact_cash")},
        {QStringLiteral("bank"), QStringLiteral("fact_creditcard")},  {QStringLiteral("card"), QStringLiteral("fact_card")},
        {QStringLiteral("fact_ybcard"), QStringLiteral("fact_ybcard")}, {QStringLiteral("fact_gift"), QStringLiteral("fact_gift")},
        {QStringLiteral("other1"), QStringLiteral("other1")},         {QStringLiteral("other2"), QStringLiteral("other2")},
        {QStringLiteral("other3"), QStringLiteral("other3")},         {QStringLiteral("other4"), QStringLiteral("other4")},
        {QStringLiteral("other5"), QStringLiteral("other5")}};
    QString sums;
    for (const auto &[name, column] : kReceiptAmounts)
        if (amounts.contains(name))
            sums += QStringLiteral(", sum(%1) as %2").arg(column, name);
    // The charge module's receipts' summary holds the receipts not voided, paid or not, of each
    // doctor per stored date (grain 's'), under the receipt's own column names: a year reads its
    // rows, not every receipt.
    return {QStringLiteral("select %1%2 from (select day_receipts.*, staff as Server, period as date from day_receipts "
                           "where kind='Server' and grain='s') receipt where %3 and %4 group by %1 order by %1")
                .arg(ChargeRowKey(kind), sums, dateCondition, doctorCondition)};
}

QString CategoryTotals(int kind, bool paidAmounts, const QString &dateCondition, const QString &doctorCondition)
{
    // The charge module's day summary holds the lines of the receipts not voided, paid or not, per
    // stored date, doctor and category (among others): a year reads its rows, not every line. A
    // refund's negated lines count beside those of the receipt it refunds, as in the receipts' totals.
    return QStringLiteral("select %1, sum(%2) as sum, category from day_items where %3 and %4 group by %1, category "
                          "order by %1")
        .arg(ChargeRowKey(kind), paidAmounts ? QStringLiteral("fact_pay") : QStringLiteral("discount_fee"),
             dateCondition, doctorCondition);
}

QString RepaymentTotals(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    // The charge module's repayments' summary, kept as day_items is, for the same days.
    return QStringLiteral("select %1, sum(fact_pay) as sum, category from day_repaid where %2 and %3 group by %1, "
                          "category order by %1")
        .arg(ChargeRowKey(kind), dateCondition, doctorCondition);
}

} // namespace ChargeQueries
