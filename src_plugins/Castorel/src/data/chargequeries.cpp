#include "chargequeries.h"

#include "reportfilter.h"

namespace ChargeQueries {

namespace {

QString ChargeRowKey(int kind)
{
    return kind == ReportFilter::kByDoctor ? QStringLiteral("Server") : QStringLiteral("date");
}

} // namespace

QString ReceiptTotals(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral(
               "select %1, sum(fee_need) as fee_need, sum(payBefore) as payBefore, sum(fee_fact) as fee_fact, "
               "sum(fact_cash) as cash, sum(fact_creditcard) as bank, sum(fact_card) as card, "
               "sum(fact_ybcard) as fact_ybcard, sum(fact_gift) as fact_gift, sum(other1) as other1, "
               "sum(other2) as other2, sum(other3) as other3, sum(other4) as other4, sum(other5) as other5 "
               "from receipt where iscancel = 0 and %2 and %3 group by %1 order by %1")
        .arg(ChargeRowKey(kind), dateCondition, doctorCondition);
}

namespace {

QString ItemTotals(int kind, const QString &amount, const QString &table, const QString &dateCondition,
                   const QString &doctorCondition)
{
    return QStringLiteral("select %1, sum(%2) as sum, category from receipt, %3 where receipt.id = %3.receipt and "
                          "iscancel=0 and original='' and %4 and %5 group by %1, category order by %1")
        .arg(ChargeRowKey(kind), amount, table, dateCondition, doctorCondition);
}

} // namespace

QString CategoryTotals(int kind, bool paidAmounts, const QString &dateCondition, const QString &doctorCondition)
{
    return ItemTotals(kind, paidAmounts ? QStringLiteral("fact_pay") : QStringLiteral("discount_fee"),
                      QStringLiteral("detail"), dateCondition, doctorCondition);
}

QString RepaymentTotals(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    return ItemTotals(kind, QStringLiteral("fact_pay"), QStringLiteral("repayment"), dateCondition, doctorCondition);
}

} // namespace ChargeQueries
