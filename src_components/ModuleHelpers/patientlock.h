// A save that writes rows of a patient (or names a worker) reads that row in
// its own transaction, shared: a deletion or replacement that takes the row
// for update waits for the save, and a save that comes after the mark is
// refused instead of writing rows for someone who is going.
//
//   CTransactionGuard transaction(rs.Get());
//   switch (LockPatientForSave(rs.Get(), patientId)) { case SubjectLock::Gone: refuse(kPatientGoneText) ... }
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class SubjectLock { Held, Gone, Failed };

// What the user is told when the patient is gone or being deleted; nothing was saved.
inline constexpr char kPatientGoneText[] = "该患者已被删除，无法进行保存操作！";
// The same for a worker who is gone or whose rows are being moved to another.
inline constexpr char kWorkerGoneText[] = "该员工已被删除或正在被替换，无法进行保存操作！";

// Inside the caller's open transaction. Gone: no row, or the row is marked
// as being deleted.
SubjectLock LockPatientForSave(IDbRecordset *rs, const QString &patientId);
// The same for a save that answers held or not: gone set when it was
// refused for the patient, clear when it was held or the read failed.
bool LockPatientForSave(IDbRecordset *rs, const QString &patientId, bool &gone);
// Gone: no row, or the worker's rows are being moved to another.
SubjectLock LockWorkerForSave(IDbRecordset *rs, const QString &workerId);
// Each worker a save writes, shared until the commit, in id order; one
// named twice is read once and "" or "0" names nobody. For saves that write
// their worker columns whole rather than from a loaded record.
SubjectLock LockWorkersForSave(IDbRecordset *rs, const QStringList &workers);
// For work no user asked for (a revisit planned by a rule): workerId becomes
// the worker who holds his rows from now on, himself, or while his rows are
// being moved the one who takes them over; each row read shared until the
// commit. A worker with no row stays as named. Gone only for a loop of marks.
SubjectLock LockWorkerOrSuccessor(IDbRecordset *rs, QString &workerId);
// The workers a save writes into these columns of record (a new row, or a
// column changed since it was loaded), each row shared until the commit, in
// id order: a replacement waits for the save or refuses it. Held when it
// writes none; a column naming nobody ("" or "0") holds none.
SubjectLock LockWrittenWorkersForSave(IDbRecordset *rs, CTableRecord &record, const QStringList &columns);

// A save's own answer for a lock it did not get, so each save maps the three
// answers in one line:
//   if (const auto refused = RefusalOf(LockPatientForSave(rs, id), Failure::PatientGone, Failure::Database))
//       return *refused;
template <typename Result>
std::optional<Result> RefusalOf(SubjectLock lock, Result gone, Result failed)
{
    switch (lock) {
    case SubjectLock::Held:
        return std::nullopt;
    case SubjectLock::Gone:
        return gone;
    case SubjectLock::Failed:
        break;
    }
    return failed;
}

// The patient, then the workers a record writes (see above), in the caller's
// open transaction: nullptr when every row is held, else what the user is
// told (a read that failed: failed set and the text empty).
const char *LockSubjectsForSave(IDbRecordset *rs, const QString &patientId, CTableRecord &record,
                                const QStringList &workerColumns, bool &failed);

// The first commit of a deletion or a replacement: the row taken for update
// (saves holding it shared finish first) and its mark column set to value,
// on a connection of its own.
enum class SubjectMark { Marked, Gone, NoConnection, Failed };
SubjectMark MarkForSaves(PFN_BUS_SEND busSend, const char *table, const QString &id, const char *markColumn,
                         const QString &value);
