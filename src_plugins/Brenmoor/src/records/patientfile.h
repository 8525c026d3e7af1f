// The statements of the basic-information form on table patient and the
// rows that hang on a patient, with the announcement and log entry each
// change of a local row gets.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CPatientRecord;

namespace PatientFile {

enum class NumberCheck { Free, Taken, NoConnection };
// Whether a patient of this branch already holds the record number.
NumberCheck CheckNumber(const QString &number);

// The generic UPDATE of the record's held columns; false without a connection.
// Only the columns changed since the record was read; see CTableRecord::Update.
CTableRecord::WriteResult Write(CPatientRecord &record);
// A new patient's row, with the columns a new row takes beside the usual
// ones, and its log line in the same transaction; touches no widget.
bool InsertNew(CPatientRecord &record, const QString &logNote);
// Write, then what another desk stored meanwhile in a column left alone here
// taken in, so the next save is guarded by it; the log line logNote makes of
// the row as it now stands goes in the same transaction. Touches no widget.
CTableRecord::WriteResult WriteTakingIn(CPatientRecord &record,
                                        const std::function<QString(CPatientRecord &)> &logNote);
// The row as stored, into record's value map; false when there is none.
// replace: the record is cleared first, and only when the row is there.
bool Reload(CPatientRecord &record, const QString &id);
bool Reload(IDbRecordset *rs, CPatientRecord &record, const QString &id, bool replace = false);
// The patient's row into a fresh record: 1 read, 0 no such patient, -1 the query failed.
int Read(IDbRecordset *rs, CPatientRecord &record, const QString &id);

// First doctor and date of a patient, announced to the other workstations.
bool SetFirstVisit(IDbRecordset *rs, const QString &patient, const QString &doctor, const QString &date);
// The latest transfer of the patient on the day of acceptedAt, before it,
// goes to the doctor who accepted the visit.
void TakeOverTransfer(IDbRecordset *rs, const QString &patient, const QString &acceptedAt, const QString &doctor);

// The mark and its log line together; a patient deleted at another desk is
// ChangedElsewhere, nothing written.
CTableRecord::WriteResult SetSealed(const QString &id, bool sealed, const QString &logNote);
CTableRecord::WriteResult SetWechat(const QString &id, const QString &wechat);
bool SetIntroducer(IDbRecordset *rs, const QString &id, const QString &introducer);

// The statement the head office answers a patient's synchronisation with.
QString SyncStatement(const QString &id);
// Patients of exactly this name (id, section, name, str1, first_date,
// first_doctor, mobile); the row count, the first row current.
int QuerySameName(IDbRecordset *rs, const QString &name);
// The first patient holding the card; empty when none.
QString CardOwner(IDbRecordset *rs, const QString &card);
struct CardHolder {
    QString card, name, number;
};
bool ReadCardHolder(IDbRecordset *rs, const QString &id, CardHolder &holder);
bool SetCard(IDbRecordset *rs, const QString &id, const QString &card);
bool ClearCard(const QString &id);
bool SetPhoto(const QString &id, const QString &pictureId);

enum class DeleteResult { Deleted, NoConnection, NotFound, Failed };
// The patient's row (read and locked first), registrations and examination
// record in one transaction with the log lines of this branch's rows, which
// are announced once stored. NotFound: deleted elsewhere already.
DeleteResult Delete(const QString &id, const QString &name);

// Delete in two halves, for a window waiting off the interface thread: the
// rows with their log lines (nothing sent), then after Deleted their announcements.
struct DeletedRegistration {
    QString id, doctor, startPatient;
    bool local;   // of this branch: announced and logged
};
struct DeletedPatient {
    QStringList columns;   // name, number, phone, mobile, first date
    bool local = false;
    QList<DeletedRegistration> registrations;
};
// The staff named on the patient's registrations, asked over the bus: before the wait.
QHash<QString, QString> RegistrationDoctorNames(const QString &id);
// The rows and the log lines of this branch's rows, in one transaction.
DeleteResult DeleteStored(const QString &id, const QString &name, const QHash<QString, QString> &doctorNames,
                          DeletedPatient &gone);
// The announcements, once stored.
void TellDeleted(const QString &id, const DeletedPatient &gone);

// The deletion's first commit: his row, taken for update (saves of his rows
// under way finish first), is marked as being deleted, and saves refuse him
// from then on. Deleted here means marked; NotFound: gone already.
DeleteResult MarkDeleting(const QString &id);
struct MarkedPatient {
    QString id, name;
};
// The patients whose deletion a desk began and did not finish; false when
// the read failed.
bool ReadMarkedForDeletion(QList<MarkedPatient> &marked);

} // namespace PatientFile
