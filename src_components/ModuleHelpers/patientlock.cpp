// See patientlock.h.
#include "patientlock.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace {

// The row's mark read shared: -1 when the read failed, 0 with no row. The
// whole row: a table made before the mark's column reads as unmarked.
int ReadMarkShared(IDbRecordset *rs, const char *table, const QString &id, const char *markColumn, QString &mark)
{
    // The locking read sees the latest committed row rather than the transaction's snapshot, so a
    // mark committed a moment ago is noticed. The row then stays locked until the caller's
    // transaction ends.
    const int found = Recordset::Query(
        rs, QStringLiteral("select * from %1 where id=%2 LOCK IN SHARE MODE").arg(QLatin1String(table), SqlQuote(id)));
    mark = found > 0 ? Recordset::Field(rs, markColumn) : QString();
    // "0" and "" both mean unmarked; folding them here lets callers test for emptiness alone.
    if (mark == QLatin1String("0"))
        mark.clear();
    return found < 0 ? -1 : found > 0 ? 1 : 0;
}

SubjectLock LockRowForSave(IDbRecordset *rs, const char *table, const QString &id, const char *markColumn)
{
    QString mark;
    const int found = ReadMarkShared(rs, table, id, markColumn, mark);
    // Tested first, because a failed read also leaves the mark empty and would otherwise pass for
    // an unmarked row and give Held.
    if (found < 0)
        return SubjectLock::Failed;
    return found == 0 || !mark.isEmpty() ? SubjectLock::Gone : SubjectLock::Held;
}

// A chain of replacements longer than this is taken for a loop of marks.
constexpr int kLongestReplacementChain = 8;

} // namespace

SubjectLock LockPatientForSave(IDbRecordset *rs, const QString &patientId)
{
    return LockRowForSave(rs, "patient", patientId, "deleting");
}

bool LockPatientForSave(IDbRecordset *rs, const QString &patientId, bool &gone)
{
    const SubjectLock lock = LockPatientForSave(rs, patientId);
    gone = lock == SubjectLock::Gone;
    return lock == SubjectLock::Held;
}

SubjectLock LockWorkerForSave(IDbRecordset *rs, const QString &workerId)
{
    return LockRowForSave(rs, "worker", workerId, "replacing");
}

// Follows the marks from worker to worker: if A is being replaced by B and B is unmarked, the
// first read sets workerId to B and the second returns Held. workerId changes at each step, so
// after Failed or Gone it may name someone midway along the chain.
SubjectLock LockWorkerOrSuccessor(IDbRecordset *rs, QString &workerId)
{
    // Eight reads at most: seven marks in a row still end in Held on the eighth read, while an
    // eighth mark gives Gone.
    for (int step = 0; step < kLongestReplacementChain; ++step) {
        QString successor;
        const int found = ReadMarkShared(rs, "worker", workerId, "replacing", successor);
        if (found < 0)
            return SubjectLock::Failed;
        if (found == 0 || successor.isEmpty())
            return SubjectLock::Held;
        workerId = successor;
    }
    return SubjectLock::Gone;
}

SubjectLock LockWorkersForSave(IDbRecordset *rs, const QStringList &workers)
{
    QStringList named;
    for (const QString &worker : workers) {
        if (worker.size() > 1 && !named.contains(worker))
            named << worker;
    }
    // Sorted as text, so "100" comes before "20". What matters is that each call takes its rows in
    // the same order; otherwise two saves could wait for each other crosswise, with a replacement
    // queued between them.
    named.sort();
    for (const QString &worker : std::as_const(named)) {
        const SubjectLock lock = LockWorkerForSave(rs, worker);
        // The first refusal ends the loop, but the rows locked before it stay locked until the
        // caller ends its transaction.
        if (lock != SubjectLock::Held)
            return lock;
    }
    return SubjectLock::Held;
}

SubjectLock LockWrittenWorkersForSave(IDbRecordset *rs, CTableRecord &record, const QStringList &columns)
{
    const QStringList changed = record.ChangedColumns();
    QStringList written;
    for (const QString &column : columns) {
        if (changed.contains(column, Qt::CaseInsensitive))
            written << record.GetValue(column);
    }
    return LockWorkersForSave(rs, written);
}

// Success is the null pointer; a failed read gives "", which is not null, so callers must test the
// pointer and not the text. goneText moves on to the worker only once the patient is held, so it
// names whichever lock refused.
const char *LockSubjectsForSave(IDbRecordset *rs, const QString &patientId, CTableRecord &record,
                                const QStringList &workerColumns, bool &failed)
{
    SubjectLock lock = LockPatientForSave(rs, patientId);
    const char *goneText = kPatientGoneText;
    if (lock == SubjectLock::Held) {
        lock = LockWrittenWorkersForSave(rs, record, workerColumns);
        goneText = kWorkerGoneText;
    }
    failed = lock == SubjectLock::Failed;
    return lock == SubjectLock::Held ? nullptr : failed ? "" : goneText;
}

SubjectMark MarkForSaves(PFN_BUS_SEND busSend, const char *table, const QString &id, const char *markColumn,
                         const QString &value)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return SubjectMark::NoConnection;
    const QString row = QStringLiteral("%1 where id=%2").arg(QLatin1String(table), SqlQuote(id));
    return CTransactionGuard::RunFor<SubjectMark>(lease.Get(), SubjectMark::Marked, SubjectMark::Failed, [&] {
        // A mark already on the row is not looked at, so marking it again overwrites the older
        // value.
        const int found = lease.Query(QStringLiteral("select id from %1 for update").arg(row));
        if (found <= 0)
            return found < 0 ? SubjectMark::Failed : SubjectMark::Gone;
        return lease.Execute(QStringLiteral("update %1 set %2=%3 where id=%4")
                                 .arg(QLatin1String(table), QLatin1String(markColumn), SqlQuote(value), SqlQuote(id)))
                   ? SubjectMark::Marked
                   : SubjectMark::Failed;
    });
}
