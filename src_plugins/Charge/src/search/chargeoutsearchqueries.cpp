/*
 * Writes the statement that lists a cashier's cash-outs, and deletes the latest one under a named
 * lock. The deletion reads the latest row again inside its transaction and goes on only if that is
 * still the row the caller named; the log line is written in the same transaction.
 */
#include "chargeoutsearchqueries.h"

#include "cashoutqueries.h"
#include "namedlock.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace ChargeOutSearchQueries {

QString ListStatement(const QString &cashier, bool latestOnly)
{
    if (latestOnly)
        return QStringLiteral("select * from charge_out where client=%1 order by date desc limit 1").arg(SqlQuote(cashier));
    return QStringLiteral("select * from charge_out where client=%1 order by date").arg(SqlQuote(cashier));
}

Deleted DeleteLatest(IDbRecordset *rs, const QString &cashier, const QString &id,
                     const std::function<bool(IDbRecordset *)> &writeLog)
{
    // Held outside the transaction, so it is released only after RunFor has returned.
    CNamedLock lock(rs, CashOutQueries::LockName(cashier));
    if (!lock.Acquire())
        return Deleted::Failed;
    return CTransactionGuard::RunFor<Deleted>(rs, Deleted::Done, Deleted::Failed, [&] {
        // With equal dates the higher id counts as the latest: of ids 7 and 8, asking for 7 gives
        // NotLatest.
        const QString latest = QStringLiteral("select id from charge_out where client=%1 order by date desc, id desc limit 1"
                                              " for update")
                                   .arg(SqlQuote(cashier));
        const int found = Recordset::Query(rs, latest);
        if (found < 0)
            return Deleted::Failed;
        if (found == 0 || Recordset::Field(rs, "id") != id)
            return Deleted::NotLatest;
        if (!Recordset::Execute(rs, QStringLiteral("delete from charge_out where id=%1").arg(SqlQuote(id)))
            || !writeLog(rs))
            return Deleted::Failed;
        return Deleted::Done;
    });
}

} // namespace ChargeOutSearchQueries
