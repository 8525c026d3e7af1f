// See reviewchanges.h.
#include "reviewchanges.h"

#include "reviewrecord.h"

#include "logline.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "workername.h"

#include <functional>

namespace ReviewChanges {

namespace {

// Revisit rows are deleted, moved to other staff and reported to the other desks here. Deletions
// of chosen rows and of a patient's rows both go through DeleteWhere, which locks, logs and
// deletes in one transaction and hands back the rows it found; the caller then gives that list to
// TellDeleted, so nothing is announced before the commit. DeleteRevisitsOfSource instead commits
// row by row and announces each row itself. RevisitNotice packs the id and doctor of a stored
// revisit, and NoticeId reads the id back by the same field width.
constexpr int kNoticeIdField = 34;

// Indexed by the stored contentment value, so the order must not change; a further state needs a
// text here and a wider bound in ContentmentText.
const char *const kContentmentTexts[] = {"满意", "一般", "不满意", "联系不上", "未回访", "放弃回访"};

QString PatientName(PFN_BUS_SEND busSend, const QString &patientId)
{
    QString name;
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(busSend, id.constData(), &name);
    return name;
}

struct DoomedRevisit {
    QString id;
    QString doctor;
    QString reviewDate;
    QString section;
};

// A plain read without locks: the caller must test the condition again when it deletes. A failed
// query gives a negative count and so reads as no rows.
QList<DoomedRevisit> RevisitsToDelete(CRecordsetLease &rs, const QString &condition)
{
    QList<DoomedRevisit> rows;
    const int found = rs.Query(QStringLiteral("select id,doctor,review_date,section from review where %1").arg(condition));
    for (int i = 0; i < found; ++i) {
        rows.append({rs.Field("id"), rs.Field("doctor"), rs.Field("review_date"), rs.Field("section")});
        rs->MoveNext();
    }
    return rows;
}

QString NoteText(const QString &patientName, const QString &reviewDate, const QString &doctorName)
{
    return QStringLiteral("患者：%1 日期：%2,医生：%3").arg(patientName, reviewDate, doctorName);
}

// The rows in one transaction, locked in the order of their ids as every desk
// locks them, with the log lines of this branch's rows: all or none.
bool DeleteWhere(PFN_BUS_SEND busSend, const QString &condition, QList<DeletedRevisit> &deleted,
                 const std::function<QString(const DeletedRevisit &)> &note)
{
    QList<DeletedRevisit> rows;
    if (!InOneTransaction(busSend, [&](CRecordsetLease &rs) {
            // Emptied first, so that a repeated run of this body does not list the same rows
            // twice.
            rows.clear();
            const int found = rs.Query(
                QStringLiteral("select id,patient,doctor,review_date,section from review where %1 order by id for update").arg(condition));
            QList<LoggedRowDelete> deletes;
            for (int i = 0; i < found; ++i, rs->MoveNext())
                rows.append({rs.Field("id"), rs.Field("patient"), rs.Field("doctor"), rs.Field("review_date"), rs.Field("section")});
            // A row with a section belongs to another branch: it is deleted too, but with a null
            // note instead of a log text.
            for (const DeletedRevisit &row : std::as_const(rows))
                deletes.append({row.id, row.section.isEmpty() ? note(row) : QString()});
            // A negative count is a failed query and fails the transaction before any delete.
            return found >= 0 && DeleteRowsWithLines(busSend, rs.Get(), "review", "回访", NET_REVIEW_DELETED, deletes);
        }))
        return false;
    // Handed over only after success; on failure the caller's list stays as it was, which both
    // callers have emptied beforehand.
    deleted = rows;
    return true;
}

} // namespace

QString ContentmentText(int contentment)
{
    // The open state -1 lies outside the table and so reads as entry 4, 未回访, just like 4 itself.
    return QString::fromUtf8(kContentmentTexts[contentment >= 0 && contentment <= 5 ? contentment : 4]);
}

QByteArray RevisitNotice(const QString &id, const QString &doctor)
{
    // Cut to 33 bytes so that at least one zero byte ends the id and the doctor starts at offset
    // 34. A 32-byte id gets two zero bytes, a 40-byte one is cut and gets one.
    QByteArray data = id.toUtf8().left(kNoticeIdField - 1);
    data.append(QByteArray(kNoticeIdField - data.size(), '\0'));
    return data + doctor.toUtf8();
}

QString NoticeId(const NET_RECORD &record)
{
    if (!record.data || record.len == 0)
        return QString();
    // A deletion notice is the bare id without padding: with 20 bytes, 20 are read, no zero byte
    // is found and the whole is the id. Longer notices are read no further than the id field.
    const QByteArray bytes(static_cast<const char *>(record.data), int(qMin<uint32_t>(record.len, kNoticeIdField)));
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

void Announce(PFN_BUS_SEND busSend, uint16_t code, const QByteArray &data)
{
    NET_RECORD record{code, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

QString LogNote(PFN_BUS_SEND busSend, const QString &patientName, const QString &reviewDate, const QString &doctor)
{
    return NoteText(patientName, reviewDate, GetWorkerName(busSend, doctor));
}

QString WrittenNote(PFN_BUS_SEND busSend, CReviewRecord &revisit)
{
    return LogNote(busSend, PatientName(busSend, revisit.GetPatient()), revisit.GetReviewDate(), revisit.GetDoctor());
}

// Call it after the save: a new revisit gets its id only while being stored.
void AnnounceStored(PFN_BUS_SEND busSend, CReviewRecord &revisit, bool isNew)
{
    Announce(busSend, isNew ? NET_REVIEW_ADDED : NET_REVIEW_CHANGED, RevisitNotice(revisit.GetId(), revisit.GetDoctor()));
}

void DeleteRevisitsOfSource(PFN_BUS_SEND busSend, const QString &sourceId)
{
    CRecordsetLease rs(busSend);
    // An empty source id would match the revisits that have no source at all.
    if (!rs || sourceId.isEmpty())
        return;
    const QString planned = CReviewRecord::PlannedCondition();
    const QList<DoomedRevisit> rows =
        RevisitsToDelete(rs, QStringLiteral("treatment_id=%1 and %2").arg(SqlQuote(sourceId), planned));
    for (const DoomedRevisit &row : rows) {
        // A revisit made at another desk since the read keeps its grade and
        // notes; each row goes with its log line, which the branch queue reads.
        if (!CTransactionGuard::Run(rs.Get(), [&] {
                // No affected row means the revisit was made or deleted since the read. The body
                // then returns false before the log line, and the row is passed over unannounced.
                return rs.Execute(QStringLiteral("delete from review where id=%1 and %2").arg(SqlQuote(row.id), planned))
                       && rs->GetAffectedRows() != 0
                       && WriteLogLine(busSend, rs.Get(), "删除", "回访", row.id, QStringLiteral("id=%1").arg(row.id),
                                       NET_REVIEW_DELETED);
            }))
            continue;
        Announce(busSend, NET_REVIEW_DELETED, row.id.toUtf8());
    }
}

RevisitNames ChosenNames(PFN_BUS_SEND busSend, const QStringList &ids)
{
    RevisitNames names;
    CRecordsetLease rs(busSend);
    // Without ids the condition would be "in ()", which is not valid SQL.
    if (!rs || ids.isEmpty())
        return names;
    QStringList quoted;
    for (const QString &id : ids)
        quoted << SqlQuote(id);
    const int found = rs.Query(QStringLiteral("select patient,doctor from review where id in (%1)").arg(quoted.join(u',')));
    for (int i = 0; i < found; ++i, rs->MoveNext()) {
        // The ids are gathered as keys first and the names asked afterwards, so 50 revisits of 3
        // patients cost 3 patient lookups.
        names.patients.insert(rs.Field("patient"), QString());
        names.doctors.insert(rs.Field("doctor"), QString());
    }
    for (auto it = names.patients.begin(); it != names.patients.end(); ++it)
        it.value() = PatientName(busSend, it.key());
    for (auto it = names.doctors.begin(); it != names.doctors.end(); ++it)
        it.value() = GetWorkerName(busSend, it.key());
    return names;
}

bool DeleteChosen(PFN_BUS_SEND busSend, QStringList ids, const RevisitNames &names, QList<DeletedRevisit> &deleted)
{
    deleted.clear();
    if (ids.isEmpty())
        return true;
    QStringList quoted;
    for (const QString &id : ids)
        quoted << SqlQuote(id);
    // The names come from the prepared hashes, with no bus call per row; an id missing there gives
    // an empty name in the note.
    return DeleteWhere(busSend, QStringLiteral("id in (%1)").arg(quoted.join(u',')), deleted, [&](const DeletedRevisit &row) {
        return NoteText(names.patients.value(row.patient), row.reviewDate, names.doctors.value(row.doctor));
    });
}

bool DeletePatientRevisits(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                           QList<DeletedRevisit> &deleted)
{
    deleted.clear();
    // The condition names no branch or state, so made revisits and other branches' rows go as
    // well.
    return DeleteWhere(busSend, QStringLiteral("patient=%1").arg(SqlQuote(patientId)), deleted, [&](const DeletedRevisit &row) {
        return LogNote(busSend, patientName, row.reviewDate, row.doctor) + QStringLiteral(", 删除患者时被关联删除");
    });
}

void TellDeleted(PFN_BUS_SEND busSend, const QList<DeletedRevisit> &deleted)
{
    for (const DeletedRevisit &row : deleted) {
        if (row.section.isEmpty())
            Announce(busSend, NET_REVIEW_DELETED, row.id.toUtf8());
    }
}

bool ReplaceStaff(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    QStringList statements;
    // Each statement tests and sets its own column only: a revisit with the old id as doctor and
    // someone else as reviewer keeps that reviewer. One arg call fills all places in a single
    // pass, so a percent sign inside an id is not taken for a placeholder.
    for (const char *column : {"doctor", "reviewer"})
        statements << QStringLiteral("update review set %1=%2 where %1=%3").arg(QLatin1String(column), SqlQuote(newId), SqlQuote(oldId));
    return CTransactionGuard::RunAll(rs.Get(), statements);
}

} // namespace ReviewChanges
