/*
 * Reads, numbers, changes and deletes stock documents in whichever table the caller names.
 * Functions that take a recordset or lease work on the caller's connection and so inside its
 * transaction, while ChangeState and Delete borrow their own and run a transaction themselves.
 * LockedState is the base of LockedNewState and Delete, which decide on a row that stays locked;
 * ChangeState instead puts the expected states into its update.
 */
#include "storedocument.h"

#include "logline.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "transactionguard.h"

#include <QStringList>

namespace StoreDocument {

QColor StateColour(int state)
{
    switch (state) {
    case kNew:
        return QColor(243, 240, 165);
    case 1:
    case 4:
        return QColor(250, 180, 250);
    case 5:
        return QColor(241, 216, 216);
    default:
        return QColor(255, 255, 255);
    }
}

QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

QString DateRange(const QString &from, const QString &to)
{
    // With to "2024-03-05" the bound is "2024-03-05}": "2024-03-05 23:59" lies below it, since a
    // space sorts before the brace, and "2024-03-06" above it.
    return QStringLiteral("date >= %1 and date <= %2").arg(SqlQuote(from), SqlQuote(to + QLatin1Char('}')));
}

Read LoadRecord(CRecordsetLease &rs, const char *table, const QString &id, CTableRecord &record)
{
    if (!rs)
        return Read::NoConnection;
    if (rs.Query(QStringLiteral("select * from %1 where id=%2").arg(QLatin1String(table), SqlQuote(id))) <= 0)
        return Read::Missing;
    // Bound just long enough for CopyRow to take the values, then unbound, so the record never
    // points at a recordset already given back.
    record.m_pRecordset = rs.Get();
    record.CopyRow();
    record.m_pRecordset = nullptr;
    return Read::Found;
}

QString ListStatement(const char *table, const QString &from, const QString &to, int state, const QString &scope)
{
    QString sql = QStringLiteral("select * from %1 where ").arg(QLatin1String(table)) + DateRange(from, to);
    if (state >= 0)
        sql += QStringLiteral(" and state=%1").arg(state);
    if (!scope.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + scope;
    return sql + QStringLiteral(" order by date desc");
}

QString NextNumber(IDbRecordset *recordset, const char *table)
{
    int last = 0;
    // Read under the stock module's named lock, which the saves of new
    // documents hold until their commit: no number is given twice, and no
    // range of rows is locked for two desks to deadlock on.
    const QString sql = QStringLiteral("select max(number) as max from %1 where section=''").arg(QLatin1String(table));
    if (Recordset::Query(recordset, sql) > 0)
        last = Recordset::Field(recordset, "max").toInt();
    // With no rows yet the maximum is null and reads as 0, giving "000001"; "000041" is followed
    // by "000042".
    return QString::asprintf("%06d", last + 1);
}

int LockedState(CRecordsetLease &rs, const char *table, const QString &id)
{
    const int rows = rs.Query(QStringLiteral("select state from %1 where id=%2 for update").arg(QLatin1String(table), SqlQuote(id)));
    // Stored states start at 0, so the negative answers cannot be mistaken for one.
    if (rows < 0)
        return -2;
    if (rows == 0)
        return -1;
    return rs.Field("state").toInt();
}

Saved LockedNewState(CRecordsetLease &rs, const char *table, const QString &id)
{
    switch (const int state = LockedState(rs, table, id)) {
    case -2:
        return Saved::Failed;
    case -1:
        return Saved::Missing;
    default:
        return state == kNew ? Saved::Saved : Saved::Reviewed;
    }
}

bool WriteLog(PFN_BUS_SEND busSend, IDbRecordset *connection, const LogLine *log, const QString &id)
{
    // Without a log line the test ends here as success, so callers need no check of their own.
    return !log || WriteLogLine(busSend, connection, log->oper, log->object, id, log->note, log->token);
}

Saved ChangeState(PFN_BUS_SEND busSend, const char *table, const QString &id, const QList<int> &from, int to,
                  const QString &sets, const LogLine *log, const QStringList &workers)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Saved::NoConnection;
    QStringList states;
    for (int state : from)
        states << QString::number(state);
    // All values go in through one arg call, so a percent sign followed by a digit inside sets or
    // the id is not taken for a placeholder. The states 0 and 1 become "in (0,1)".
    const QString sql = QStringLiteral("update %1 set state=%2, %3 where id=%4 and state in (%5)")
                            .arg(QLatin1String(table), QString::number(to), sets, SqlQuote(id), states.join(QLatin1Char(',')));
    return CTransactionGuard::RunFor<Saved>(rs.Get(), Saved::Saved, Saved::Failed, [&] {
        // The workers are locked before the document's row is touched, and a refusal ends the
        // change with nothing written.
        if (const auto refused = RefusalOf(LockWorkersForSave(rs.Get(), workers), Saved::WorkerGone, Saved::Failed))
            return *refused;
        if (!rs.Execute(sql))
            return Saved::Failed;
        // No row matched: the document is gone or has left the expected states, which are not told
        // apart here.
        if (rs->GetAffectedRows() != 1)
            return Saved::Reviewed;
        return WriteLog(busSend, rs.Get(), log, id) ? Saved::Saved : Saved::Failed;
    });
}

Deleted Delete(PFN_BUS_SEND busSend, const char *table, const char *detailTable, const char *detailColumn, const QString &id,
               const LogLine *log)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Deleted::NoConnection;
    const QString quoted = SqlQuote(id);
    return CTransactionGuard::RunFor<Deleted>(rs.Get(), Deleted::Deleted, Deleted::Failed, [&] {
        // The lock keeps the state from changing between this check and the deletes below.
        const int state = LockedState(rs, table, id);
        if (state == -2)
            return Deleted::Failed;
        if (state == -1)
            return Deleted::Missing;
        if (state != kNew)
            return Deleted::Reviewed;
        // Lines go first, then the header, then the log; the first step that fails skips the rest
        // and fails the transaction.
        if (!rs.Execute(QStringLiteral("delete from %1 where %2=%3").arg(QLatin1String(detailTable), QLatin1String(detailColumn), quoted))
            || !rs.Execute(QStringLiteral("delete from %1 where id=%2").arg(QLatin1String(table), quoted))
            || !WriteLog(busSend, rs.Get(), log, id))
            return Deleted::Failed;
        return Deleted::Deleted;
    });
}

} // namespace StoreDocument
