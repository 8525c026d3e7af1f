/*
 * Reads, changes and deletes rows of the patient table, together with the log lines and network
 * messages that go with a change. Functions without a recordset parameter lease a connection
 * themselves; those that take one run on the caller's connection and so inside any transaction
 * open there. A record is lent the recordset just for one call and its pointer is cleared
 * afterwards, since the lease ends with the function. Changes that need a log line write it in the
 * same transaction, and a deletion is told to the network only after its commit. An empty section
 * marks a row of this branch.
 */
#include "patientfile.h"

#include "patientbus.h"
#include "netslots.h"
#include "patientrecord.h"

#include "patientlock.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "workername.h"
#include "recordsetlease.h"

namespace PatientFile {

namespace {

// The patient's registrations as they are about to go; false when the read
// failed (a lock wait ended, the server gone), which is not "none".
bool ReadRegistrations(IDbRecordset *rs, const QString &quotedId, QList<DeletedRegistration> &rows)
{
    // "for update" locks the registrations until the transaction ends, so the rows logged are the
    // same rows the following delete removes.
    const QString sql =
        QStringLiteral("select id,doctor,start_patient,section from patlog where patient=%1 for update").arg(quotedId);
    // A negative answer means the read failed. The loop then does not run, and only the final test
    // tells this apart from a patient without registrations.
    const int found = rs->Query(sql.toUtf8().constData());
    for (int i = 0; i < found; ++i, rs->MoveNext())
        rows.append({Field(rs, "id"), Field(rs, "doctor"), Field(rs, "start_patient"), Field(rs, "section").isEmpty()});
    return found >= 0;
}

// The log lines of the patient's rows of this branch, in the deletion's transaction.
bool LogDeleted(IDbRecordset *rs, const QString &id, const QString &name, const QHash<QString, QString> &doctorNames,
                const DeletedPatient &gone)
{
    // Registrations of this branch are logged even when the patient himself belongs to another
    // one, so this loop comes before the test of gone.local.
    for (const DeletedRegistration &row : gone.registrations) {
        // All values go into one arg call, so a "%2" inside a patient's name is not taken for a
        // placeholder. A doctor missing from doctorNames gives an empty name.
        const QString note = QStringLiteral("患者：%1,医生：%2,挂号时间：%3\r\n删除患者时被关联删除")
                                 .arg(name, doctorNames.value(row.doctor), row.startPatient);
        // A log line that cannot be written ends the function with false, which makes DeleteStored
        // fail as a whole.
        if (row.local && !WriteOperationLogOn(rs, "删除", "挂号", row.id, note, NET_PATIENT_REGISTRATION_DELETED))
            return false;
    }
    if (!gone.local)
        return true;
    // Read by position in the order DeleteStored fills them: name, str1, phone, mobile,
    // first_date. Change both places together.
    const QStringList &patient = gone.columns;
    const QString note = QStringLiteral("姓名：%1,病历号：%2,电话：%3,手机：%4,初诊日期：%5")
                             .arg(patient.value(0), patient.value(1), patient.value(2), patient.value(3), patient.value(4));
    return WriteOperationLogOn(rs, "删除", "患者", id, note, NET_PATIENT_DELETED);
}

} // namespace

NumberCheck CheckNumber(const QString &number)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return NumberCheck::NoConnection;
    // The number is brought into the form the table stores before it is compared, and only rows of
    // this branch count, so a number used by another branch's patient is still free.
    const QString sql = QStringLiteral("select id from patient where str1=%1 and section=''")
                            .arg(SqlQuote(CTableRecord::StoredForm(number)));
    const bool taken = rs->Query(sql.toUtf8().constData()) > 0;
    return taken ? NumberCheck::Taken : NumberCheck::Free;
}

// Updates the record alone, with no log line and no transaction of its own; WriteTakingIn is the
// variant that logs.
CTableRecord::WriteResult Write(CPatientRecord &record)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    record.m_pRecordset = rs;
    const CTableRecord::WriteResult written = record.Update();
    // Cleared before the lease ends, so the record does not keep a pointer to a recordset given
    // back.
    record.m_pRecordset = nullptr;
    return written;
}

bool InsertNew(CPatientRecord &record, const QString &logNote)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    // These columns are normally skipped when a patient is written. Only the insert of a new one
    // may fill them.
    const QStringList written = {QStringLiteral("start_patient"), QStringLiteral("first_doctor"), QStringLiteral("card")};
    // An insert writes every column, so a second run after a deadlock writes the patient as given.
    return CTransactionGuard::Run(rs, [&] {
        for (const QString &column : written)
            record.SetFieldSkip(column, false);
        record.m_pRecordset = rs;
        const bool inserted = record.Insert();
        record.m_pRecordset = nullptr;
        // Skipped again before the result is looked at, so a failed insert also leaves the record
        // in its usual state.
        for (const QString &column : written)
            record.SetFieldSkip(column, true);
        return inserted && WriteOperationLogOn(rs, "新增", "患者", record.GetId(), logNote, NET_PATIENT_ADDED);
    });
}

// Saves the changed columns and then brings the record up to date with what other workstations
// stored in the remaining ones. A caller can go on editing the same record afterwards.
CTableRecord::WriteResult WriteTakingIn(CPatientRecord &record,
                                        const std::function<QString(CPatientRecord &)> &logNote)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    // The change and its log line together: the branch queue is made from the
    // log. Each run starts from the record as given, and a refused change
    // leaves it so: the next save writes the same columns again.
    const QStringList written = record.ChangedColumns();
    using Result = CTableRecord::WriteResult;
    return CTransactionGuard::RunForFrom<Result>(rs, Result::Done, Result::Failed, [&] {
        record.m_pRecordset = rs;
        const Result updated = record.Update();
        record.m_pRecordset = nullptr;
        // Leaves before the reload and the log line, so a refused change neither alters the other
        // columns nor shows up in the log.
        if (updated != Result::Done)
            return updated;
        // Read into a second record, because copying the row straight into the first would also
        // replace the columns just written.
        CPatientRecord stored;
        if (Reload(rs, stored, record.GetId())) {
            for (auto it = stored.GetValueMap()->cbegin(); it != stored.GetValueMap()->cend(); ++it) {
                // If only phone was changed here and another workstation changed address, the new
                // address is taken in and phone keeps the value just written.
                if (!written.contains(it.key()))
                    record.SetStoredValue(it.key(), it.value());
            }
        }
        // logNote is called after the taking in, so it sees the refreshed record. When the log
        // line fails the whole change counts as failed.
        return WriteOperationLogOn(rs, "修改", "患者", record.GetId(), logNote(record), NET_PATIENT_CHANGED) ? Result::Done
                                                                                                           : Result::Failed;
    }, record);
}

bool Reload(CPatientRecord &record, const QString &id)
{
    CRecordsetLease lease(PatientBus());
    // The test of the lease comes first, so the other overload is not called without a recordset.
    return lease && Reload(lease.Get(), record, id);
}

// Leaves the record untouched when no row is found. With replace the old values are cleared first;
// without it the row is copied over them.
bool Reload(IDbRecordset *rs, CPatientRecord &record, const QString &id, bool replace)
{
    const QString sql = QStringLiteral("select * from patient where id=%1").arg(SqlQuote(id));
    if (rs->Query(sql.toUtf8().constData()) <= 0)
        return false;
    if (replace)
        record.Clear();
    record.m_pRecordset = rs;
    record.CopyRow();
    record.m_pRecordset = nullptr;
    return true;
}

// Unlike Reload it tells a failed read (-1) from a patient who is not there (0), and it does not
// clear the record before copying.
int Read(IDbRecordset *rs, CPatientRecord &record, const QString &id)
{
    const QString sql = QStringLiteral("select * from patient where id=%1").arg(SqlQuote(id));
    const int rows = rs->Query(sql.toUtf8().constData());
    if (rows <= 0)
        return rows < 0 ? -1 : 0;
    record.m_pRecordset = rs;
    record.CopyRow();
    record.m_pRecordset = nullptr;
    return 1;
}

bool SetFirstVisit(IDbRecordset *rs, const QString &patient, const QString &doctor, const QString &date)
{
    const QString sql = QStringLiteral("update patient set first_doctor=%1,first_date=%2 where id=%3")
                            .arg(SqlQuote(doctor), SqlQuote(date), SqlQuote(patient));
    if (!rs->Execute(sql.toUtf8().constData()))
        return false;
    // Sent only after the update succeeded. The receiver gets the slots in the order patient,
    // doctor, date.
    SendNetRecord(NET_PATIENT_FIRST_VISIT_CHANGED, NetSlotRecord({patient, doctor, date}));
    return true;
}

// Gives the patient's latest transfer of that day to the accepting doctor, with the time of
// acceptance as start_doctor. Nothing happens when there is no such transfer.
void TakeOverTransfer(IDbRecordset *rs, const QString &patient, const QString &acceptedAt, const QString &doctor)
{
    // left(10) keeps the date part: "2024-05-06 14:30:00" becomes "2024-05-06", so the range runs
    // from the start of that day to the acceptance, both ends excluded. Sorted descending, the
    // first row is the latest one.
    const QString sql = QStringLiteral("select id from patlog where type=1 and patient=%1 and out_time>%2 and "
                                       "out_time<%3 order by out_time desc")
                            .arg(SqlQuote(patient), SqlQuote(acceptedAt.left(10)), SqlQuote(acceptedAt));
    if (rs->Query(sql.toUtf8().constData()) <= 0)
        return;
    // Taken out of the row before the recordset is used for the update.
    const QString id = Field(rs, "id");
    rs->Execute(QStringLiteral("update patlog set doctor=%1, start_doctor=%2 where id=%3")
                    .arg(SqlQuote(doctor), SqlQuote(acceptedAt), SqlQuote(id))
                    .toUtf8()
                    .constData());
}

namespace {

// One column of a patient changed on his locked row; a row gone is told, not
// counted as done (an UPDATE of no row succeeds).
CTableRecord::WriteResult SetOnLockedRow(const QString &id, const QString &assignment,
                                         const std::function<bool(IDbRecordset *)> &alongside)
{
    using Result = CTableRecord::WriteResult;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return Result::Failed;
    return CTransactionGuard::RunFor<Result>(rs, Result::Done, Result::Failed, [&] {
        // The lock holds the row between this test and the update, so it cannot be deleted in
        // between.
        const int found =
            rs->Query(QStringLiteral("select id from patient where id=%1 for update").arg(SqlQuote(id)).toUtf8().constData());
        if (found <= 0)
            return found < 0 ? Result::Failed : Result::ChangedElsewhere;
        // alongside may be empty and is then left out. Otherwise it runs only after the update
        // succeeded, and its failure fails the transaction.
        return Recordset::Execute(rs, QStringLiteral("update patient set %1 where id=%2").arg(assignment, SqlQuote(id)))
                       && (!alongside || alongside(rs))
                   ? Result::Done
                   : Result::Failed;
    });
}

} // namespace

CTableRecord::WriteResult SetSealed(const QString &id, bool sealed, const QString &logNote)
{
    // The log line goes in as alongside, so the seal and its line are stored together or not at
    // all.
    return SetOnLockedRow(id, QStringLiteral("bStop='%1'").arg(QLatin1Char(sealed ? '1' : '0')), [&](IDbRecordset *rs) {
        return WriteOperationLogOn(rs, "修改", "患者", id, logNote, NET_PATIENT_CHANGED);
    });
}

CTableRecord::WriteResult SetWechat(const QString &id, const QString &wechat)
{
    // The empty braces mean no alongside, so this change writes no log line.
    return SetOnLockedRow(id, QStringLiteral("wechat=%1").arg(SqlQuote(wechat)), {});
}

// The introducer is kept in the column assist_doctor. The caller's recordset is used, so the
// change belongs to his transaction.
bool SetIntroducer(IDbRecordset *rs, const QString &id, const QString &introducer)
{
    return Recordset::Execute(
        rs, QStringLiteral("update patient set assist_doctor=%1 where id=%2").arg(SqlQuote(introducer), SqlQuote(id)));
}

// Only builds the text and runs nothing. The columns are named one by one, and first_date,
// first_doctor, start_patient and deleting are not among them; a new column is left out until it
// is added here.
QString SyncStatement(const QString &id)
{
    return QStringLiteral("select id,card,name,birthday,spell,sex,address,zip,work_unit,phone,email,balance,note,str1,"
                          "mobile,cureKey,occupation,country,nation,keeper,bAnyTimeCall,OKTimeCall,bAnyTimeCure,"
                          "OKTimeCure,style,favorit,howKnow,photo,cardid,birthdaydate,state,section,assist_doctor,sort,"
                          "bRefuse,feeType,wechat,remind,bStop from patient where id=%1")
        .arg(SqlQuote(id));
}

// Searches all branches, which is why section is among the columns; the rows stay in rs for the
// caller to walk through. The name is compared in its stored form, as in CheckNumber.
int QuerySameName(IDbRecordset *rs, const QString &name)
{
    return Recordset::Query(
        rs, QStringLiteral("select id,section,name,str1,first_date,first_doctor,mobile from patient where name=%1")
                .arg(SqlQuote(CTableRecord::StoredForm(name))));
}

// Pass a real card number: ClearCard stores an empty text, so an empty card would match a patient
// who has none.
QString CardOwner(IDbRecordset *rs, const QString &card)
{
    const QString sql = QStringLiteral("select id from patient where card = %1").arg(SqlQuote(card));
    return Recordset::Query(rs, sql) > 0 ? Field(rs, "id") : QString();
}

bool ReadCardHolder(IDbRecordset *rs, const QString &id, CardHolder &holder)
{
    const QString sql = QStringLiteral("select card,name,str1 from patient where id=%1").arg(SqlQuote(id));
    if (Recordset::Query(rs, sql) <= 0)
        return false;
    // Filled in the order card, name, str1, and only when a row was found; otherwise holder keeps
    // what it had.
    holder = {Field(rs, "card"), Field(rs, "name"), Field(rs, "str1")};
    return true;
}

bool SetCard(IDbRecordset *rs, const QString &id, const QString &card)
{
    return Recordset::Execute(
        rs, QStringLiteral("update patient set card=%1 where id=%2").arg(SqlQuote(card), SqlQuote(id)));
}

// Needs no recordset, unlike SetCard, which works on the caller's connection and can be part of a
// larger transaction.
bool ClearCard(const QString &id)
{
    return CRecordsetLease::ExecuteOne(PatientBus(),
                                       QStringLiteral("update patient set card='' where id=%1").arg(SqlQuote(id)));
}

bool SetPhoto(const QString &id, const QString &pictureId)
{
    return CRecordsetLease::ExecuteOne(
        PatientBus(),
        QStringLiteral("Update patient set photo = %1 where id = %2").arg(SqlQuote(pictureId), SqlQuote(id)));
}

QHash<QString, QString> RegistrationDoctorNames(const QString &id)
{
    // The ids are collected first and looked up afterwards: the inner block gives the lease back
    // before GetWorkerName goes to the bus.
    QStringList doctors;
    {
        CRecordsetLease lease(PatientBus());
        const QString sql = QStringLiteral("select distinct doctor from patlog where patient=%1").arg(SqlQuote(id));
        if (lease && Recordset::Query(lease.Get(), sql) > 0) {
            for (IDbRecordset *rs = lease.Get(); !rs->IsEOF(); rs->MoveNext())
                doctors.append(Field(rs, "doctor"));
        }
    }
    QHash<QString, QString> names;
    // A registration without a doctor gets an empty name without a lookup.
    for (const QString &doctor : doctors)
        names.insert(doctor, doctor.isEmpty() ? QString() : GetWorkerName(PatientBus(), doctor));
    return names;
}

// Doctor names are read before the transaction starts, and the network hears of the deletion only
// once DeleteStored has reported it done.
DeleteResult Delete(const QString &id, const QString &name)
{
    DeletedPatient gone;
    const DeleteResult deleted = DeleteStored(id, name, RegistrationDoctorNames(id), gone);
    if (deleted == DeleteResult::Deleted)
        TellDeleted(id, gone);
    return deleted;
}

// Deletes without telling the network; the caller passes gone to TellDeleted after a result of
// Deleted. On other results gone may be empty or partly filled.
DeleteResult DeleteStored(const QString &id, const QString &name, const QHash<QString, QString> &doctorNames,
                          DeletedPatient &gone)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return DeleteResult::NoConnection;
    const QString quotedId = SqlQuote(id);
    // The patient row first, locked, then his own rows: all in one, or none.
    return CTransactionGuard::RunFor<DeleteResult>(rs, DeleteResult::Deleted, DeleteResult::Failed, [&] {
        // Emptied on each run, since the transaction may be repeated after a deadlock and the
        // registrations would otherwise be listed twice.
        gone = DeletedPatient();
        const QString query =
            QStringLiteral("select id, str1,name,phone,mobile,first_date,section from patient where id=%1 for update")
                .arg(quotedId);
        const int found = rs->Query(query.toUtf8().constData());
        if (found <= 0)
            return found < 0 ? DeleteResult::Failed : DeleteResult::NotFound;
        // Copied out now, because ReadRegistrations puts its own rows into the same recordset.
        gone.columns = {Field(rs, "name"), Field(rs, "str1"), Field(rs, "phone"), Field(rs, "mobile"), Field(rs, "first_date")};
        gone.local = Field(rs, "section").isEmpty();
        if (!ReadRegistrations(rs, quotedId, gone.registrations))
            return DeleteResult::Failed;
        // The rows that refer to the patient go first and his own row last.
        const QStringList statements{QStringLiteral("delete from overall_check where patient=%1").arg(quotedId),
                                     QStringLiteral("delete from patlog where patient=%1").arg(quotedId),
                                     QStringLiteral("delete from patient where id=%1").arg(quotedId)};
        for (const QString &statement : statements) {
            if (!rs->Execute(statement.toUtf8().constData()))
                return DeleteResult::Failed;
        }
        return LogDeleted(rs, id, name, doctorNames, gone) ? DeleteResult::Deleted : DeleteResult::Failed;
    });
}

// Uses the same rule as LogDeleted: only rows of this branch are announced, registrations before
// the patient. The message is the bare id.
void TellDeleted(const QString &id, const DeletedPatient &gone)
{
    for (const DeletedRegistration &row : gone.registrations) {
        if (row.local)
            SendNetRecord(NET_PATIENT_REGISTRATION_DELETED, row.id.toUtf8());
    }
    if (gone.local)
        SendNetRecord(NET_PATIENT_DELETED, id.toUtf8());
}

DeleteResult MarkDeleting(const QString &id)
{
    // Sets the patient's deleting column to 1 and leaves the row in place, so Deleted here means
    // marked, and ReadMarkedForDeletion will list him.
    switch (MarkForSaves(PatientBus(), "patient", id, "deleting", QStringLiteral("1"))) {
    case SubjectMark::Marked:
        return DeleteResult::Deleted;
    case SubjectMark::Gone:
        return DeleteResult::NotFound;
    case SubjectMark::NoConnection:
        return DeleteResult::NoConnection;
    case SubjectMark::Failed:
        break;
    }
    return DeleteResult::Failed;
}

// Appends to the list without emptying it. No marked patient is still true; false means no
// connection or a failed read.
bool ReadMarkedForDeletion(QList<MarkedPatient> &marked)
{
    CRecordsetLease lease(PatientBus());
    if (!lease)
        return false;
    const int found = lease.Query(QStringLiteral("select id,name from patient where deleting<>0 order by id"));
    for (int i = 0; i < found; ++i, lease->MoveNext())
        marked.append({lease.Field("id"), lease.Field("name")});
    return found >= 0;
}

} // namespace PatientFile
