// See workerreplacement.h.
#include "workerreplacement.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace WorkerReplacement {

namespace {

// The condition on the new id leaves a mark alone that has since come to name another worker.
bool ClearMark(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    CRecordsetLease lease(busSend);
    return lease && lease.Execute(QStringLiteral("update worker set replacing='' where id=%1 and replacing=%2")
                                      .arg(SqlQuote(oldId), SqlQuote(newId)));
}

} // namespace

Mark MarkReplacing(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    // A missing connection and a failed statement both come back as Failed; only a vanished worker
    // is told apart.
    switch (MarkForSaves(busSend, "worker", oldId, "replacing", newId)) {
    case SubjectMark::Marked:
        return Mark::Marked;
    case SubjectMark::Gone:
        return Mark::Gone;
    case SubjectMark::NoConnection:
    case SubjectMark::Failed:
        break;
    }
    return Mark::Failed;
}

QStringList Follow(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    // The replacement holds bare pointers into these arrays and to notDone, so all three must
    // outlive the bus call.
    const QByteArray rawOld = oldId.toUtf8(), rawNew = newId.toUtf8();
    QStringList notDone;
    STAFF_REPLACEMENT replacement{rawOld.constData(), rawNew.constData(), &notDone};
    BusSend<PM_STAFF_REPLACED>(busSend, 1, &replacement);
    // The mark goes only when no module reported unfinished rows; otherwise it stays for
    // ReadPending to find at the next login. If clearing fails, that is reported as an unfinished
    // item too, so an empty result means the whole replacement is done.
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

// Appends to pending. A negative count means the query failed: the loop does not run and the
// result is false, while 0 rows is a success with nothing to finish.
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
