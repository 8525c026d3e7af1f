// The cash-out's statements.
#include "cashoutqueries.h"

#include "chargeoutrecord.h"
#include "namedlock.h"

#include "sqlquote.h"
#include "transactionguard.h"

namespace CashOutQueries {

namespace {

int Query(IDbRecordset *rs, const QString &sql) { return rs->Query(sql.toUtf8().constData()); }

// Text that is not a number reads as 0, so an empty sum adds nothing.
double Number(IDbRecordset *rs, const char *column) { return QString::fromUtf8(rs->GetField(column)).toDouble(); }

} // namespace

// Finds the cashier's last cash-out, the cash left at it, and the paid, uncancelled receipts
// since. The period includes its start and excludes its end: a receipt stamped exactly at now is
// left to the next period, which starts at that same time once Insert has stored it as the date.
Period LoadPeriod(IDbRecordset *rs, const QString &cashier, const QString &now)
{
    Period period;
    const QString client = SqlQuote(cashier);
    if (Query(rs, QStringLiteral("select max(date) as dt from charge_out where client=%1").arg(client)) > 0)
        period.prevDate = QString::fromUtf8(rs->GetField("dt"));
    if (Query(rs, QStringLiteral("select fee_remain2 from charge_out where client=%1 and date=%2")
                      .arg(client, SqlQuote(period.prevDate)))
        > 0)
        period.prevRemain = Number(rs, "fee_remain2");
    if (Query(rs, QStringLiteral("select sum(fact_cash) as s1,sum(fact_creditcard) as s2, sum(fact_card) as s3, "
                                 "sum(fact_ybcard) as s4, sum(fact_gift) as s5, sum(other1) as s6, sum(other2) as s7, "
                                 "sum(other3) as s8,sum(other4) as s9, sum(other5) as s10 from receipt where "
                                 "receiver=%1 and oper_time>=%2 and oper_time<%3 and iscancel=0 and ispayed=1")
                      .arg(client, SqlQuote(period.prevDate), SqlQuote(now)))
        > 0) {
        period.income = Number(rs, "s1");
        // Sum s1 is the cash, so the other ways start at s2: k = 0 reads s2 and k = 8 reads s10.
        // The select must offer a sum for each of the kOtherWays entries.
        for (int k = 0; k < kOtherWays; ++k)
            period.others[k] = Number(rs, QStringLiteral("s%1").arg(k + 2).toLatin1().constData());
    }
    return period;
}

// The entries of others are taken by position, so their order must match the sums in LoadPeriod:
// entry 0 is fact_creditcard, entry 4 is other1.
bool Insert(IDbRecordset *rs, const QString &id, const CashOut &c)
{
    CChargeOutRecord row(rs);
    row.SetId(id);
    row.SetPredate(c.period.prevDate);
    row.SetDate(c.now);
    row.SetFeeRemain1(c.period.prevRemain);
    row.SetFeeTotal(c.period.income);
    row.SetFeeOut(c.out);
    row.SetFeeRemain2(c.remain);
    row.SetClient(c.cashier);
    row.SetOper(c.oper);
    row.SetFeeBank(c.period.others[0]);
    row.SetFeeCard(c.period.others[1]);
    row.SetFeeYbcard(c.period.others[2]);
    row.SetFeeGift(c.period.others[3]);
    row.SetFeeOther1(c.period.others[4]);
    row.SetFeeOther2(c.period.others[5]);
    row.SetFeeOther3(c.period.others[6]);
    row.SetFeeOther4(c.period.others[7]);
    row.SetFeeOther5(c.period.others[8]);
    return row.Insert();
}

// Returns an SQL expression, not a finished name. MySQL's named locks span the whole server, so
// the database name keeps equal cashier ids in two databases apart, and MD5 holds the name to 44
// characters whatever the id's length.
QString LockName(const QString &cashier)
{
    return QStringLiteral("CONCAT('q8_cash_out_', MD5(CONCAT(DATABASE(), ':', %1)))").arg(SqlQuote(cashier));
}

// Checks the figures the cashier saw against the current ones and stores the cash-out under a lock
// per cashier, held around the whole transaction. cashOut is changed on the way, so after the call
// it carries the recalculated period and remainder.
Stored Store(IDbRecordset *rs, const QString &id, CashOut &cashOut)
{
    CNamedLock lock(rs, LockName(cashOut.cashier));
    if (!lock.Acquire())
        return Stored::Failed;
    // A second run after a deadlock starts from the cash-out as given.
    const CashOut given = cashOut;
    return CTransactionGuard::RunFor<Stored>(rs, Stored::Done, Stored::Failed, [&] {
        cashOut = given;
        const Period current = LoadPeriod(rs, cashOut.cashier, cashOut.now);
        // A different start means another cash-out was stored since the figures were loaded, so
        // nothing is inserted.
        if (current.prevDate != cashOut.period.prevDate)
            return Stored::NewerCashOut;
        // The amount taken out stays fixed and the remainder absorbs any change. With 500 income
        // and 100 carried over, taking 400 leaves 200; if income has grown to 550, the remainder
        // becomes 200 + 650 - 600 = 250.
        cashOut.remain += current.income + current.prevRemain - (cashOut.period.income + cashOut.period.prevRemain);
        cashOut.period = current;
        // The margin of half a cent lets rounding noise in the doubles pass, while a shortage of
        // 0.01 is still caught.
        if (cashOut.remain < -0.005)
            return Stored::ShortOfCash;
        return Insert(rs, id, cashOut) ? Stored::Done : Stored::Failed;
    });
}

} // namespace CashOutQueries
