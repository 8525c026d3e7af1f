// The statements of the treatment module's bus services: deleting records
// with their log lines and broadcasts, counting visits per month, and moving
// records from one doctor to another.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

#include <functional>

class CTreatmentRecord;

namespace TreatmentData {

// How a delete went: Gone when the row was no longer there (deleted at
// another desk), so this desk neither announces nor logs it.
enum class DeleteResult { NoConnection, Failed, Gone, Done };

// The module's one delete road for records: every record of the patient
// (when patientId is not empty), then the record recordId (when not empty).
// Rows of this clinic are broadcast and logged, each only by the desk whose
// delete removed it; rows of other branches are deleted silently when their
// patient goes (patientName names him: his own row is gone by then). The
// result is the record's (Done with only a patient).
DeleteResult DeleteTreatment(const QString &patientId, const QString &recordId,
                             const QString &patientName = QString());
// One record's delete in steps, for a window that waits for the server off
// the interface thread: the row read and its log line made (names asked over
// the bus), then the row deleted with its log line in one transaction
// (database work only; a null note writes no line), then, once Done, its
// broadcast.
struct DeletedRecord {
    QString id;
    QString patient;
    QString doctor;
    QString date;
    QString section;
};
// Every record of a deleted patient with the log lines of this clinic's rows,
// all in one transaction (database work only); gone: the rows to announce.
bool DeletePatientRecords(const QString &patientId, const QString &patientName, QList<DeletedRecord> &gone);
DeleteResult ReadRecordToDelete(const QString &recordId, DeletedRecord &row);
// patientName, when given, instead of the name asked over the bus.
QString DeletedRecordNote(const DeletedRecord &row, const QString &suffix = QString(),
                          const QString &patientName = QString());
DeleteResult DeleteRecordRow(const DeletedRecord &row, const QString &logNote);
void AnnounceDeletedRecord(const DeletedRecord &row);

// Visits per month of each requested year, as the annual statistic shows them.
void AnswerAnnualQuery(const STAT_QUERY &query, STAT_MONTH_ROWS &rows);

// Every record of oldId becomes a record of newId (doctor only).
bool ReplaceDoctor(const QString &oldId, const QString &newId);

// One record found by a search page: its patient, the text shown and the doctor's name.
struct SearchHit {
    QString patient;
    QString text;
    QString doctorName;
};
// Records in the visit range (dates YYYYMMDD) whose column (ZD or ZL) holds
// the words of text in their order, within the user's staff scope.
QList<SearchHit> FindByText(const char *column, const QString &text, const QString &start, const QString &end);
// Records in the visit range by date, the text being the stored date.
QList<SearchHit> FindVisits(const QString &start, const QString &end);

// Runs a statement over treatment and calls each with the record of every
// row, the row current. False without a connection.
bool ForEachRecord(const QString &sql, const std::function<void(CTreatmentRecord &)> &each);
// The patient's records in date order; other branches' rows only with outer.
bool ForEachPatientRecord(const QString &patientId, bool outer, const std::function<void(CTreatmentRecord &)> &each);
// The one record with that id (no call when there is none).
bool ForOneRecord(const QString &recordId, const std::function<void(CTreatmentRecord &)> &each);

// The patient's details a record card shows.
struct PatientDetails {
    QString sex, birthday, address, phone, mobile, birthdaydate;
};
bool ReadPatientDetails(const QString &patientId, PatientDetails &details);

// Deletes another branch's record: no log line, no broadcast.
bool DeleteRemoteRecord(const QString &recordId);

} // namespace TreatmentData
