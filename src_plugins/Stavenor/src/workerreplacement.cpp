// See workerreplacement.h.
#include "workerreplacement.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace WorkerReplacement {

namespace {

bool ClearMark(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    CRecordsetLease lease(busSend);
    return lease && lease.Execute(QStringLiteral("update worker set replacing='' where id=%1 and replacing=%2")
                                      .arg(SqlQuote(oldId), SqlQuote(newId)));
}

} // namespace

Mark MarkReplacing(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return Mark::Failed;
    CTransactionGuard transaction(lease.Get());
    if (!transaction.IsOpen())
        return Mark::Failed;
    const int found = lease.Query(QStringLiteral("select id from worker where id=%1 for update").arg(SqlQuote(oldId)));
    if (found <= 0)
        return found < 0 ? Mark::Failed : Mark::Gone;
    return lease.Execute(QStringLiteral("update worker set replacing=%1 where id=%2").arg(SqlQuote(newId), SqlQuote(oldId))) &&
                   transaction.Commit()
               ? Mark::Marked
               : Mark::Failed;
}

QStringList Follow(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    const QByteArray rawOld = oldId.toUtf8(), rawNew = newId.toUtf8();
    QStringList notDone;
    STAFF_REPLACEMENT replacement{rawOld.constData(), rawNew.constData(), &notDone};
    BusSend<PM_STAFF_REPLACED>(busSend, 1, &replacement);
    if (notDone.isEmpty() && !ClearMark(busSend, oldId, newId))
        notDone << QStringLiteral("员工：替换标记没有清除，下次登录时将再次替换");
    return notDone;
}

QString OutcomeText(const QString &oldName, const QString &newName, const QStringList &notDone)
{
    if (notDone.isEmpty())
        return QStringLiteral("员工替换完成：%1 的业务数据已全部替换为 %2。").arg(oldName, newName);
    return QStringLiteral("员工 %1 替换为 %2 没有全部完成，以下模块的数据仍属于被替换员工，下次登录时将继续替换，也可再次替换：\n%3")
        .arg(oldName, newName, notDone.join(QLatin1Char('\n')));
}

bool ReadPending(PFN_BUS_SEND busSend, QList<Pending> &pending)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return false;
    const int found = lease.Query(QStringLiteral("select id,replacing from worker where replacing<>'' order by id"));
    for (int i = 0; i < found; ++i, lease->MoveNext())
        pending.append({lease.Field("id"), lease.Field("replacing")});
    return found >= 0;
}

} // namespace WorkerReplacement
