/*
 * Reads, searches, counts and deletes rows of the treatment table for the rest of the module. Each
 * database function leases a recordset for its own duration and reports a missing connection in
 * its result, or by leaving its output alone. Deleting runs in a fixed order: read the rows,
 * delete them with their log lines in one transaction, then announce them to the other
 * workstations. The searches build their SQL here and share ReadHits; the record readers share
 * ForEachRecord.
 */
#include "treatmentdata.h"

#include "treatmentbus.h"
#include "treatmentrecord.h"

#include "logline.h"
#include "patientrowsdelete.h"
#include "sqlquote.h"
#include "statmonthrows.h"
#include "transactionguard.h"
#include "workername.h"

#include <QList>
#include <QStringList>

namespace TreatmentData {

namespace {

const char kDelete[] = "删除";
const char kRecord[] = "病历";

using Row = DeletedRecord;

// False when the read failed (a lock wait ended, the server gone).
bool ReadRows(IDbRecordset *recordset, const QString &sql, QList<Row> &rows)
{
    // A negative count skips the loop and makes the result false; zero rows is a successful read.
    const int found = Query(recordset, sql);
    for (int i = 0; i < found; ++i, recordset->MoveNext()) {
        rows.append({Field(recordset, "id"), Field(recordset, "patient"), Field(recordset, "doctor"),
                     Field(recordset, "date"), Field(recordset, "section")});
    }
    return found >= 0;
}

} // namespace

// Deletes a patient's records, a single record, or both in turn; with both ids empty it returns
// Done without touching the database. When recordId is given, the result is that of the single
// record.
DeleteResult DeleteTreatment(const QString &patientId, const QString &recordId, const QString &patientName)
{
    if (!patientId.isEmpty()) {
        QList<DeletedRecord> gone;
        if (!DeletePatientRecords(patientId, patientName, gone))
            return DeleteResult::Failed;
        // Runs only after the transaction has succeeded, so no workstation is told of a deletion
        // that was rolled back.
        for (const DeletedRecord &row : gone)
            AnnounceDeletedRecord(row);
    }
    if (recordId.isEmpty())
        return DeleteResult::Done;
    DeletedRecord row;
    // The row is read first because its patient, doctor and date are needed for the log note and
    // cannot be read once it is deleted.
    DeleteResult deleted = ReadRecordToDelete(recordId, row);
    if (deleted == DeleteResult::Done)
        deleted = DeleteRecordRow(row, DeletedRecordNote(row));
    if (deleted == DeleteResult::Done)
        AnnounceDeletedRecord(row);
    return deleted;
}

// Read FOR UPDATE and deleted in one transaction with the log lines: all of
// them or none. The staff names come from the staff cache, which changes only
// on the interface thread (held while this waits).
bool DeletePatientRecords(const QString &patientId, const QString &patientName, QList<DeletedRecord> &gone)
{
    gone.clear();
    QList<DeletedRecord> logged;
    if (!InOneTransaction(TreatmentBus(), [&](CRecordsetLease &recordset) {
            // Cleared inside the callback so that each run starts from an empty list and reports
            // only its own rows.
            logged.clear();
            const QString sql = QStringLiteral("select id,patient,doctor,date,section from treatment where patient=%1 order by id for update")
                                    .arg(SqlQuote(patientId));
            QList<Row> rows;
            // Returning false here keeps a failed read from passing as a patient without records.
            if (!ReadRows(recordset.Get(), sql, rows))
                return false;
            QList<LoggedRowDelete> deletes;
            for (const Row &row : rows) {
                // Other branches' rows go silently with their patient.
                if (!row.section.isEmpty()) {
                    // These rows also stay out of logged, so the caller sends no notice for them.
                    deletes.append({row.id, QString()});
                    continue;
                }
                deletes.append({row.id, DeletedRecordNote(row, QStringLiteral(", 删除患者时被关联删除"), patientName)});
                logged.append(row);
            }
            return DeleteRowsWithLines(TreatmentBus(), recordset.Get(), "treatment", kRecord, NET_TREAT_DELETED, deletes);
        }))
        return false;
    // Handed over only on success; on failure gone stays empty. Of three records, one with a
    // section, three are deleted and two returned.
    gone = logged;
    return true;
}

// Tells a failed query (Failed) from a record that no longer exists (Gone); row is filled only
// with Done.
DeleteResult ReadRecordToDelete(const QString &recordId, DeletedRecord &row)
{
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return DeleteResult::NoConnection;
    const int found = Query(recordset.Get(), QStringLiteral("select patient,doctor,date,section from treatment where id=%1")
                                                 .arg(SqlQuote(recordId)));
    if (found < 0)
        return DeleteResult::Failed;
    if (found == 0)
        return DeleteResult::Gone;
    row = {recordId, Field(recordset.Get(), "patient"), Field(recordset.Get(), "doctor"),
           Field(recordset.Get(), "date"), Field(recordset.Get(), "section")};
    return DeleteResult::Done;
}

QString DeletedRecordNote(const DeletedRecord &row, const QString &suffix, const QString &patientName)
{
    // The given name wins, and the patient module is asked only when it is empty. All three values
    // go into one arg call, so a "%2" inside a name is not taken for a place marker.
    return QStringLiteral("患者：%1 就诊日期：%2,就诊医生：%3")
               .arg(patientName.isEmpty() ? PatientName(row.patient) : patientName, row.date, GetWorkerName(TreatmentBus(), row.doctor)) +
           suffix;
}

// The row and its log line together: the branch queue is made from the log.
DeleteResult DeleteRecordRow(const DeletedRecord &row, const QString &logNote)
{
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return DeleteResult::NoConnection;
    // The lambda returns Done only when the row was deleted and its log line, if wanted, was
    // written.
    return CTransactionGuard::RunFor<DeleteResult>(recordset.Get(), DeleteResult::Done, DeleteResult::Failed, [&] {
        if (!Execute(recordset.Get(), QStringLiteral("delete from treatment where id=%1").arg(SqlQuote(row.id))))
            return DeleteResult::Failed;
        // Somebody else may have deleted the row since it was read; returning here avoids a log
        // line for a deletion that did not happen.
        if (recordset->GetAffectedRows() != 1)
            return DeleteResult::Gone;
        // Only a null note skips the log; an empty but non-null string still writes a line.
        return logNote.isNull()
                       || WriteLogLine(TreatmentBus(), recordset.Get(), kDelete, kRecord, row.id, logNote, NET_TREAT_DELETED)
                   ? DeleteResult::Done
                   : DeleteResult::Failed;
    });
}

void AnnounceDeletedRecord(const DeletedRecord &row)
{
    // The notice carries just the record id as UTF-8.
    SendNetRecord(NET_TREAT_DELETED, row.id.toUtf8());
}

// Counts visits per month for up to three years. Without a connection rows is left as it came.
void AnswerAnnualQuery(const STAT_QUERY &query, STAT_MONTH_ROWS &rows)
{
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return;
    // Limits the count to 0 to 3, whatever the query asks for, before it is used as an index into
    // query.year.
    const int years = qBound(0, query.yearCount, 3);
    for (int i = 0; i < years; ++i) {
        int months[12] = {};
        const int year = query.year[i];
        const QString y = QString::number(year);
        const QString sql =
            QStringLiteral("select date from treatment where date >='") + y + QStringLiteral("0101' and date <='") + y +
            QStringLiteral("1231' order by date");
        if (Query(recordset.Get(), sql) > 0) {
            for (; !recordset->IsEOF(); recordset->MoveNext()) {
                // Characters 4 and 5 of YYYYMMDD are the month: "20240315" gives 3 and raises
                // months[2]. A malformed date yields a value outside 1 to 12 and is not counted.
                const int month = Field(recordset.Get(), "date").mid(4, 2).toInt();
                if (month >= 1 && month <= 12)
                    ++months[month - 1];
            }
        }
        // Called for a year without visits too, which then gets twelve zeros.
        PutYearInMonthRows(rows, i, months);
    }
}

// Moves the records of one doctor to another in a single statement. It has no section filter, so
// rows of other branches change as well.
bool ReplaceDoctor(const QString &oldId, const QString &newId)
{
    CRecordsetLease recordset(TreatmentBus());
    return recordset && Execute(recordset.Get(),
            QStringLiteral("update treatment set doctor=%1 where doctor=%2").arg(SqlQuote(newId), SqlQuote(oldId)));
}

namespace {

// The records of the doctors the user may see; everything when nobody limits him.
QString DoctorScope()
{
    QString condition;
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(TreatmentBus(), "doctor", &condition);
    // The result is pasted into a where clause between other terms, so it must never be blank;
    // "1=1" is true for each row and keeps the statement valid.
    return condition.trimmed().isEmpty() ? QStringLiteral("1=1") : condition;
}

// Runs a search whose select list must contain patient, doctor and textColumn. A missing
// connection, a failed query and no match all give an empty list.
QList<SearchHit> ReadHits(const QString &sql, const char *textColumn)
{
    QList<SearchHit> hits;
    CRecordsetLease recordset(TreatmentBus());
    if (!recordset)
        return hits;
    // Holds the doctor ids in step with hits, so index i means the same record in both lists when
    // the names are filled in below.
    QStringList doctors;
    if (Query(recordset.Get(), sql) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            hits.append({Field(recordset.Get(), "patient"), Field(recordset.Get(), textColumn), QString()});
            doctors << Field(recordset.Get(), "doctor");
        }
    }
    for (qsizetype i = 0; i < hits.size(); ++i)
        hits[i].doctorName = GetWorkerName(TreatmentBus(), doctors[i]);
    return hits;
}

} // namespace

// column goes into the SQL unquoted and must therefore be a fixed column name from the code, never
// typed text.
QList<SearchHit> FindByText(const char *column, const QString &text, const QString &start, const QString &end)
{
    // Separators between words match anything, so the words must come in this order.
    QString pattern = text;
    // Both comma forms and the space become wildcards: "a b" ends up as "%a%b%", which finds "a
    // then b" but not "b then a".
    pattern.replace(u',', u'%').replace(QStringLiteral("，"), QStringLiteral("%")).replace(u' ', u'%');
    const QString name = QString::fromLatin1(column);
    // One arg call fills all five markers in a single pass. Chained calls would go wrong here,
    // because the pattern is full of percent signs and typed digits after one would look like a
    // marker.
    const QString sql = QStringLiteral("select patient,%1,doctor from treatment where %1 like %2 and %3 and date >=%4 "
                                       "and date <=%5")
                            .arg(name, SqlQuote(u'%' + pattern + u'%'), DoctorScope(), SqlQuote(start), SqlQuote(end));
    return ReadHits(sql, column);
}

// Both ends are inclusive and given as YYYYMMDD. The date doubles as the hit's text.
QList<SearchHit> FindVisits(const QString &start, const QString &end)
{
    const QString sql =
        QStringLiteral("select patient,date,doctor from treatment where %1 and date >=%2 and date <=%3 order by date")
            .arg(DoctorScope(), SqlQuote(start), SqlQuote(end));
    return ReadHits(sql, "date");
}

// Returns false only when there is no connection; a query that fails or finds nothing returns true
// without calling each.
bool ForEachRecord(const QString &sql, const std::function<void(CTreatmentRecord &)> &each)
{
    CRecordsetLease rs(TreatmentBus());
    if (!rs)
        return false;
    if (rs.Query(sql) <= 0)
        return true;
    // One object serves all rows and dies with this function, so a callback must copy what it
    // wants to keep, not the reference.
    CTreatmentRecord record(rs.Get());
    for (; !rs->IsEOF(); rs->MoveNext()) {
        record.CopyRow();
        each(record);
    }
    return true;
}

// Walks a patient's records from the oldest date on; outer also includes the rows that carry a
// section.
bool ForEachPatientRecord(const QString &patientId, bool outer, const std::function<void(CTreatmentRecord &)> &each)
{
    QString sql = QStringLiteral("select * from treatment where patient=%1").arg(SqlQuote(patientId));
    // An empty section marks this branch's own rows.
    if (!outer)
        sql += QStringLiteral(" and section=''");
    return ForEachRecord(sql + QStringLiteral(" order by date"), each);
}

// Calls each at most once if ids are unique; an unknown id still returns true, so the caller has
// to note whether the callback ran.
bool ForOneRecord(const QString &recordId, const std::function<void(CTreatmentRecord &)> &each)
{
    return ForEachRecord(QStringLiteral("select * from treatment where id=%1").arg(SqlQuote(recordId)), each);
}

// Returns false for an unknown patient as well as for a missing connection, and leaves details
// unchanged in both cases.
bool ReadPatientDetails(const QString &patientId, PatientDetails &details)
{
    CRecordsetLease rs(TreatmentBus());
    if (!rs)
        return false;
    if (rs.Query(QStringLiteral("select sex,birthday,address,phone,mobile,birthdaydate from patient where id=%1")
                     .arg(SqlQuote(patientId))) <= 0)
        return false;
    // The values are assigned by position, so their order has to follow the fields of
    // PatientDetails.
    details = {rs.Field("sex"),    rs.Field("birthday"), rs.Field("address"),
               rs.Field("phone"), rs.Field("mobile"),   rs.Field("birthdaydate")};
    return true;
}

// Removes the row alone: unlike DeleteRecordRow it writes no log line, and it announces nothing to
// the workstations.
bool DeleteRemoteRecord(const QString &recordId)
{
    CRecordsetLease rs(TreatmentBus());
    return rs && rs.Execute(QStringLiteral("delete from treatment where id=%1").arg(SqlQuote(recordId)));
}

} // namespace TreatmentData
