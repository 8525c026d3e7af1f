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
    // Result name and column; the first six are on the receipts' report key, the payment
    // methods a clinic switches on on a key of their own: a year is read from keys either way.
    static const QList<QPair<QString, QString>> kReceiptAmounts = {
        {QStringLiteral("fee_need"), QStringLiteral("fee_need")},     {QStringLiteral("payBefore"), QStringLiteral("payBefore")},
        {QStringLiteral("fee_fact"), QStringLiteral("fee_fact")},     {QStringLiteral("cash"), QStringLiteral("fact_cash")},
        {QStringLiteral("bank"), QStringLiteral("fact_creditcard")},  {QStringLiteral("card"), QStringLiteral("fact_card")},
        {QStringLiteral("fact_ybcard"), QStringLiteral("fact_ybcard")}, {QStringLiteral("fact_gift"), QStringLiteral("fact_gift")},
        {QStringLiteral("other1"), QStringLiteral("other1")},         {QStringLiteral("other2"), QStringLiteral("other2")},
        {QStringLiteral("other3"), QStringLiteral("other3")},         {QStringLiteral("other4"), QStringLiteral("other4")},
        {QStringLiteral("other5"), QStringLiteral("other5")}};
    constexpr int kOnReportKey = 6;
    QString sums[2];
    for (int i = 0; i < kReceiptAmounts.size(); ++i)
        if (const auto &[name, column] = kReceiptAmounts[i]; amounts.contains(name))
            sums[i < kOnReportKey ? 0 : 1] += QStringLiteral(", sum(%1) as %2").arg(column, name);
    QStringList statements;
    for (const QString &sum : sums)
        if (!sum.isEmpty() || statements.isEmpty())
            statements << QStringLiteral("select %1%2 from receipt where iscancel = 0 and %3 and %4 group by %1 order by %1")
                              .arg(ChargeRowKey(kind), sum, dateCondition, doctorCondition);
    return statements;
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
    // Over a long range from the few repayments, each finding its receipt on line_receipt alone;
    // over a short one from the range's receipts, each finding its repayments: the server
    // weighs the two, kept to those keys.
    return QStringLiteral("select %1, sum(fact_pay) as sum, category from receipt use index (line_receipt, "
                          "report_servers) join repayment on receipt.id = repayment.receipt where iscancel=0 and "
                          "%2 and %3 group by %1, category order by %1")
        .arg(ChargeRowKey(kind), dateCondition, doctorCondition);
}

} // namespace ChargeQueries
