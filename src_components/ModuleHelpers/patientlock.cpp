// See patientlock.h.
#include "patientlock.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

// The whole row: a table made before the mark's column reads as unmarked.
SubjectLock LockRowForSave(IDbRecordset *rs, const char *table, const QString &id, const char *markColumn)
{
    const int found = Recordset::Query(
        rs, QStringLiteral("select * from %1 where id=%2 LOCK IN SHARE MODE").arg(QLatin1String(table), SqlQuote(id)));
    if (found < 0)
        return SubjectLock::Failed;
    if (found == 0)
        return SubjectLock::Gone;
    const QString mark = Recordset::Field(rs, markColumn);
    return mark.isEmpty() || mark == QLatin1String("0") ? SubjectLock::Held : SubjectLock::Gone;
}

} // namespace

SubjectLock LockPatientForSave(IDbRecordset *rs, const QString &patientId)
{
    return LockRowForSave(rs, "patient", patientId, "deleting");
}

SubjectLock LockWorkerForSave(IDbRecordset *rs, const QString &workerId)
{
    return LockRowForSave(rs, "worker", workerId, "replacing");
}
