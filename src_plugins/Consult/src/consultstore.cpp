/*
 * Reads, writes, deletes, counts and searches consultations in table consult. A write or deletion
 * puts the row and its log line into one transaction; the announcement on the bus is a separate
 * step that belongs after the commit, so other desks never hear of a row that was rolled back.
 * Rows whose section is filled belong to another branch: they can be read and deleted here, but
 * not saved or announced. Reads return records detached from the database, so callers may keep
 * them after the lease has ended.
 */
#include "consultstore.h"

#include "consultrecord.h"

#include "asktext.h"
#include "logline.h"
#include "patientrowsdelete.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "workername.h"

namespace ConsultStore {

namespace {

using ConsultRow = DeletedConsult;

// The id NUL-padded in the first field, then the patient id without its NUL.
void AnnounceSaved(PFN_BUS_SEND busSend, uint16_t event, const QString &id, const QString &patient)
{
    // Cut to one byte less than the field, so at least one NUL always follows the id; the
    // receiving view refuses a first field without one.
    QByteArray data = id.toUtf8().left(int(NET_ID_FIELD_SIZE) - 1);
    data.append(QByteArray(int(NET_ID_FIELD_SIZE) - data.size(), '\0'));
    data.append(patient.toUtf8());
    // The record only points into data, so data must stay unchanged until the send has returned.
    NET_RECORD record{event, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

// Write asks this in its own transaction, to tell a row changed by another desk from one that was
// deleted.
bool ConsultExists(CRecordsetLease &rs, const QString &id)
{
    return rs.Query(QStringLiteral("select id from consult where id=%1").arg(SqlQuote(id))) > 0;
}

// A deletion carries the bare id, with no padding and no patient; the receiver takes the whole
// length as the id.
void AnnounceDeletion(PFN_BUS_SEND busSend, const QString &id)
{
    const QByteArray data = id.toUtf8();
    NET_RECORD record{NET_CONSULT_DELETED, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

// The text of where goes into the statement as it stands, so callers quote their values first. It
// may also carry an order or "for update", which keeps the rows locked until the transaction ends.
std::vector<ConsultRow> ReadConsults(CRecordsetLease &rs, const QString &where, bool *failed = nullptr)
{
    std::vector<ConsultRow> rows;
    const int count = rs.Query(QStringLiteral("select id,patient,consulter,date,consult_question,consult_answer,section "
                                              "from consult where %1")
                                   .arg(where));
    // A failed query gives a negative count, so the loop is skipped and the result is as empty as
    // for no match; only failed tells the two apart.
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
        rows.push_back({rs.Field("id"), rs.Field("patient"), rs.Field("consulter"), rs.Field("date"),
                        rs.Field("consult_question"), rs.Field("consult_answer"), rs.Field("section")});
    if (failed)
        *failed = count < 0;
    return rows;
}

// All five values go in with one arg call: a question containing "%5" stays as typed, where
// chained calls would replace it with the answer.
QString ConsultNote(PFN_BUS_SEND busSend, const ConsultRow &row, const QString &patientName, bool withPatient)
{
    const QString consulter = GetWorkerName(busSend, row.consulter);
    if (withPatient)
        return QStringLiteral("患者：%1,咨询师：%2,时间：%3\r\n咨询问题:%4\r\n回答:%5\r\n删除患者时被关联删除")
            .arg(patientName, consulter, row.date, row.question, row.answer);
    return QStringLiteral("患者：%1, 咨询师：%2,时间：%3\r\n咨询问题:%4\r\n回答:%5")
        .arg(patientName, consulter, row.date, row.question, row.answer);
}

} // namespace

// Locks and reads the patient's rows, then deletes them with one log line each. The caller's list
// is emptied first and filled only after the transaction succeeded, so after false there is
// nothing to announce.
bool DeletePatientConsults(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                           std::vector<DeletedConsult> &deleted)
{
    deleted.clear();
    std::vector<ConsultRow> rows;
    if (!InOneTransaction(busSend, [&](CRecordsetLease &rs) {
            bool failed = false;
            rows = ReadConsults(rs, QStringLiteral("patient=%1 order by id for update").arg(SqlQuote(patientId)), &failed);
            // Another branch's row is logged with no token, so the
            // synchronisation does not send it back to its branch.
            QList<LoggedRowDelete> deletes;
            for (const ConsultRow &row : rows)
                deletes.append({row.id, ConsultNote(busSend, row, patientName, true), row.section.isEmpty() ? -1 : 0});
            // A failed read must not pass for a patient without consultations, so it ends the
            // transaction with false before any delete.
            return !failed && DeleteRowsWithLines(busSend, rs.Get(), "consult", kLogObject, NET_CONSULT_DELETED, deletes);
        }))
        return false;
    deleted = rows;
    return true;
}

// Has three outcomes: false for a failure, true with row filled when this call deleted it, and
// true with row empty when it was gone already. The caller announces only in the second case.
bool DeleteStored(PFN_BUS_SEND busSend, const QString &consultId, const QString &note, std::optional<DeletedConsult> &row)
{
    row.reset();
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // The row and its log line, which the branch queue is made from, together;
    // a second run after a deadlock reads the row again.
    std::optional<ConsultRow> deleted;
    if (!CTransactionGuard::Run(rs.Get(), [&] {
            // Emptied at the start of each run, so a row found by a run that was rolled back is
            // not reported as deleted.
            deleted.reset();
            bool failed = false;
            const std::vector<ConsultRow> rows =
                ReadConsults(rs, QStringLiteral("id=%1 for update").arg(SqlQuote(consultId)), &failed);
            if (failed)
                return false;   // a lock wait ended or the server gone: not "deleted elsewhere"
            if (rows.empty())
                return true;
            if (!rs.Execute(QStringLiteral("delete from consult where id=%1").arg(SqlQuote(consultId))))
                return false;
            // Treated like a missing row: no log line is written for a delete that removed
            // nothing.
            if (rs->GetAffectedRows() == 0)
                return true;
            const bool local = rows.front().section.isEmpty();
            if (!WriteLogLine(busSend, rs.Get(), "删除", kLogObject, consultId, note, local ? NET_CONSULT_DELETED : 0))
                return false;
            deleted = rows.front();
            return true;
        }))
        return false;
    if (deleted)
        row = *deleted;
    return true;
}

// Meant for after the transaction has succeeded; it uses the row's values as read before the
// delete, since the row itself no longer exists.
void TellDeleted(PFN_BUS_SEND busSend, const DeletedConsult &row)
{
    // Another branch's row: logged, never announced.
    if (row.section.isEmpty())
        AnnounceDeletion(busSend, row.id);
}

// All steps in the calling thread, for callers that need not keep a window alive meanwhile. The
// announcement goes out only after Done.
Saved Save(PFN_BUS_SEND busSend, CConsultRecord &record, bool isNew)
{
    const Saved saved = Write(busSend, record, isNew, SaveNote(busSend, record));
    if (saved == Saved::Done)
        TellSaved(busSend, record, isNew);
    return saved;
}

// The section is left empty here because the note does not use it; the patient's name is asked
// over the bus.
QString SaveNote(PFN_BUS_SEND busSend, CConsultRecord &record)
{
    const ConsultRow shown{record.GetId(), record.GetPatient(), record.GetConsulter(), record.GetDate(),
                           record.GetQuestion(), record.GetAnswer(), QString()};
    return ConsultNote(busSend, shown, AskText<PM_PATIENT_GET_NAME>(busSend, record.GetPatient()), false);
}

// Refuses another branch's row before touching the database. Then, in one transaction, it locks
// the patient and the doctor, writes the record and adds the log line; any result but Done means
// that nothing was stored.
Saved Write(PFN_BUS_SEND busSend, CConsultRecord &record, bool isNew, const QString &note)
{
    if (!record.GetSection().isEmpty())
        return Saved::NotOurs;
    CRecordsetLease rs(busSend);
    if (!rs)
        return Saved::Failed;
    // The row and its log line, which the branch queue is made from, together;
    // a second run after a deadlock starts from the form's values again.
    const CConsultRecord given = record;
    return CTransactionGuard::RunFor<Saved>(rs.Get(), Saved::Done, Saved::Failed, [&] {
        record = given;
        // His row and the doctor's shared until the commit: a deletion or a
        // replacement waits for this save or refuses it. A consulter keeps his rows.
        if (const auto refused = RefusalOf(LockPatientForSave(rs.Get(), record.GetPatient()), Saved::PatientGone, Saved::Failed))
            return *refused;
        if (const auto refused = RefusalOf(LockWrittenWorkersForSave(rs.Get(), record, {QStringLiteral("doctor")}),
                                           Saved::WorkerGone, Saved::Failed))
            return *refused;
        // The record is bound to this lease's recordset only for the write and unbound before any
        // return, because the lease ends with this function while the record lives on.
        record.m_pRecordset = rs.Get();
        const CTableRecord::WriteResult written = record.Write(isNew);
        record.m_pRecordset = nullptr;
        if (written == CTableRecord::WriteResult::ChangedElsewhere)
            return ConsultExists(rs, record.GetId()) ? Saved::ChangedElsewhere : Saved::Gone;
        // A row without its log line would never reach the branch queue, so a failed line fails
        // the whole save.
        if (written != CTableRecord::WriteResult::Done
            || !WriteLogLine(busSend, rs.Get(), isNew ? "新增" : "修改", kLogObject, record.GetId(), note,
                             isNew ? NET_CONSULT_ADDED : NET_CONSULT_CHANGED))
            return Saved::Failed;
        return Saved::Done;
    });
}

// Picks the event by isNew as Write did, so the caller must clear its flag only after this call.
void TellSaved(PFN_BUS_SEND busSend, CConsultRecord &record, bool isNew)
{
    AnnounceSaved(busSend, isNew ? NET_CONSULT_ADDED : NET_CONSULT_CHANGED, record.GetId(), record.GetPatient());
}

// There is no condition on section, so other branches' rows with the old id are changed too.
bool ReplaceDoctor(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    return CRecordsetLease::ExecuteOne(
        busSend, QStringLiteral("update consult set doctor=%1 where doctor=%2").arg(SqlQuote(newId), SqlQuote(oldId)));
}

namespace {

// The condition is appended unquoted and may end with an order or a limit. No match and no
// database both give an empty list.
Consults SelectConsults(PFN_BUS_SEND busSend, const QString &condition)
{
    Consults consults;
    CRecordsetLease rs(busSend);
    if (!rs)
        return consults;
    const int count = rs.Query(QStringLiteral("select * from consult where ") + condition);
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext()) {
        auto record = std::make_unique<CConsultRecord>(rs.Get());
        // The values must be copied while the recordset still stands on this row; only then can
        // the record be unbound and outlive the lease.
        record->CopyRow();
        record->m_pRecordset = nullptr;
        consults.push_back(std::move(record));
    }
    return consults;
}

} // namespace

// Dates are stored as "yyyyMMdd" text, so the order of the text is the order of time: "20240201"
// comes before "20240131" in the descending list.
Consults OfPatient(PFN_BUS_SEND busSend, const QString &patientId, bool withOtherBranches)
{
    QString condition = QStringLiteral("patient=%1").arg(SqlQuote(patientId));
    if (!withOtherBranches)
        condition += QStringLiteral(" and section=''");
    return SelectConsults(busSend, condition + QStringLiteral(" order by date desc"));
}

// The id is the primary key, so at most one record is found.
std::unique_ptr<CConsultRecord> ById(PFN_BUS_SEND busSend, const QString &id)
{
    Consults found = SelectConsults(busSend, QStringLiteral("id=%1").arg(SqlQuote(id)));
    return found.empty() ? nullptr : std::move(found.front());
}

// Each person gets one entry per outcome that occurs: three treated and two lost give {id, 0, 3}
// and {id, 1, 2}, and an outcome without rows gives no entry. Entries are appended, so the caller
// passes an empty list.
bool OutcomeCounts(PFN_BUS_SEND busSend, const QString &from, const QString &to, bool byConsulter,
                   std::vector<OutcomeCount> &counts)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // The column comes from this code only, never from input.
    const QString person = byConsulter ? QStringLiteral("consulter") : QStringLiteral("doctor");
    // The marker %1 stands twice and one argument fills both, so the column returned as man is
    // also the one grouped by.
    const int found = rs.Query(QStringLiteral("select count(*) as sum,result,%1 as man from consult where date>=%2 and "
                                              "date<=%3 group by %1, result")
                                   .arg(person, SqlQuote(from), SqlQuote(to)));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        counts.push_back({rs.Field("man"), rs.Field("result").toInt(), rs.Field("sum").toInt()});
    return true;
}

// Filters left open become a condition that is always true, which keeps the number of markers
// fixed. The id in the order settles equal dates, so rows of one day keep their places from page
// to page.
Consults Search(PFN_BUS_SEND busSend, const SearchFilter &filter, int offset, int count)
{
    const QString any = QStringLiteral("(1 = 1)");
    QString scope;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(busSend, "doctor", &scope);
    // The first arg call fills %1 to %6 together; the next two each take the lowest marker left,
    // the offset %7 and the count %8. Page 2 of 100 rows ends in "limit 200,100".
    const QString condition =
        QStringLiteral("date>=%1 and date<=%2 and %3 and %4 and %5 and %6 order by date, id limit %7,%8")
            .arg(SqlQuote(filter.from), SqlQuote(filter.to),
                 filter.doctor.isEmpty() ? any : QStringLiteral("(doctor=%1)").arg(SqlQuote(filter.doctor)),
                 filter.consulter.isEmpty() ? any : QStringLiteral("(consulter=%1)").arg(SqlQuote(filter.consulter)),
                 filter.anyResult ? any : QStringLiteral("(result=%1)").arg(filter.result), scope.isEmpty() ? any : QStringLiteral("(%1)").arg(scope))
            .arg(offset)
            .arg(count);
    return SelectConsults(busSend, condition);
}

// The column nextDate holds ISO text such as "2024-03-15", unlike date, so the bounds are
// formatted that way too. Rows without a planned visit hold an empty text, which sorts below the
// lower bound and drops out.
std::vector<PlannedVisit> PlannedVisits(PFN_BUS_SEND busSend, const QDate &from, const QDate &to)
{
    std::vector<PlannedVisit> visits;
    CRecordsetLease rs(busSend);
    if (!rs)
        return visits;
    const int count = rs.Query(QStringLiteral("select patient,nextDate,doctor,consulter,aim from consult where nextDate>=%1 "
                                              "and nextDate<=%2")
                                   .arg(SqlQuote(from.toString(Qt::ISODate)), SqlQuote(to.toString(Qt::ISODate))));
    for (int i = 0; i < count && !rs->IsEOF(); ++i, rs->MoveNext())
        visits.push_back({rs.Field("patient"), rs.Field("nextDate"), rs.Field("doctor"), rs.Field("consulter"), rs.Field("aim")});
    return visits;
}

} // namespace ConsultStore
