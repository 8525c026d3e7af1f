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
    // Each run, a second one after a deadlock too, and a refused save leave
    // the rights as given: none looks stored that was rolled back.
    QList<CStdRightRecord> given;
    for (const RightChange &change : changes)
        given << *change.right;
    const auto restore = [&] {
        for (qsizetype i = 0; i < changes.size(); ++i)
            *changes[i].right = given[i];
    };
    const bool stored = CTransactionGuard::Run(recordset, [&] {
        restore();
        for (const RightChange &change : changes) {
            const bool written = change.drop ? Delete(recordset, change.right->GetId())
                                             : WriteRecord(recordset, *change.right, change.isNew);
            if (!written)
                return false;
        }
        return true;
    });
    if (!stored)
        restore();
    return stored;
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
