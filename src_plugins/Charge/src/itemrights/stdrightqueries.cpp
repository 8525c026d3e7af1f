#include "stdrightqueries.h"

#include "newrowid.h"
#include "recordwrite.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace StdRightQueries {

namespace {

bool Load(PFN_BUS_SEND busSend, const char *column, const QString &value, CRecordCache<CStdRightRecord> &rights)
{
    CRecordsetLease rs(busSend);
    return rs
           && rights.Append(rs.Get(), QStringLiteral("select * from std_right where %1=%2")
                                          .arg(QString::fromLatin1(column), SqlQuote(value)));
}

bool ReplaceRights(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QList<CStdRightRecord *> &rights,
                   const QString &targetId)
{
    QStringList statements{QStringLiteral("delete from std_right where worker=%1").arg(SqlQuote(targetId))};
    for (CStdRightRecord *right : rights) {
        statements << QStringLiteral("insert into std_right (id, worker, standard, vaildpos) values(%1, %2, %3, %4)")
                          .arg(SqlQuote(NewRowId(busSend)), SqlQuote(targetId), SqlQuote(right->GetStandard()),
                               SqlQuote(right->GetVaildpos()));
    }
    return CTransactionGuard::RunAll(recordset, statements);
}

} // namespace

bool LoadForWorker(PFN_BUS_SEND busSend, const QString &workerId, CRecordCache<CStdRightRecord> &rights)
{
    return Load(busSend, "worker", workerId, rights);
}

bool LoadForStandard(PFN_BUS_SEND busSend, const QString &standardId, CRecordCache<CStdRightRecord> &rights)
{
    return Load(busSend, "standard", standardId, rights);
}

bool Delete(IDbRecordset *recordset, const QString &id)
{
    return Recordset::Execute(recordset, QStringLiteral("delete from std_right where id=%1").arg(SqlQuote(id)));
}

bool StoreChanges(IDbRecordset *recordset, const QList<RightChange> &changes)
{
    if (!recordset)
        return false;
    CTransactionGuard transaction(recordset);
    if (!transaction.IsOpen())
        return false;
    for (const RightChange &change : changes) {
        const bool stored = change.drop ? Delete(recordset, change.right->GetId())
                                        : WriteRecord(recordset, *change.right, change.isNew);
        if (!stored)
            return false;
    }
    return transaction.Commit();
}

std::optional<bool> CopyRights(PFN_BUS_SEND busSend, const QList<CStdRightRecord *> &rights,
                               const QStringList &targetIds)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return std::nullopt;
    bool all = true;
    for (const QString &target : targetIds)
        all = ReplaceRights(busSend, rs.Get(), rights, target) && all;
    return all;
}

} // namespace StdRightQueries
