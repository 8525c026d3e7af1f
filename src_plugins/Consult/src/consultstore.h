// The consultation module's reads and writes beyond the record itself: a
// patient's or one consultation's deletion with its announcement and log,
// the replacement of a doctor, and the planned visits of a few days.
#pragma once

#include "bus.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CConsultRecord;

namespace ConsultStore {

inline constexpr char kLogObject[] = "导医咨询";

// One consultation in two halves, for a window waiting off the interface
// thread: the row deleted with its log line of the note made beforehand (no
// other bus message; false when the delete or line failed, row empty when it
// was gone already), then the deleted row announced (another branch's row is
// logged with token 0 and never announced, so the synchronisation does not
// send it back to its branch).
struct DeletedConsult {
    QString id;
    QString patient;
    QString consulter;
    QString date;
    QString question;
    QString answer;
    QString section;
};
bool DeleteStored(PFN_BUS_SEND busSend, const QString &consultId, const QString &note, std::optional<DeletedConsult> &row);
// Every consultation of a deleted patient (patientName names him: his own
// row is gone) with their log lines in one transaction, all or none
// (database work only); each then told with TellDeleted.
bool DeletePatientConsults(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                           std::vector<DeletedConsult> &deleted);
void TellDeleted(PFN_BUS_SEND busSend, const DeletedConsult &row);

enum class Saved { Done, NotOurs, Gone, ChangedElsewhere, PatientGone, WorkerGone, Failed };
// Writes a new consultation whole, a changed one only in the columns changed
// since it was read and while they still hold what was read; then announces
// it (its id in the first field, the patient after it) and logs it. A row of
// another branch is not ours to write; Gone: another desk deleted it;
// PatientGone: nothing written, the patient is gone or being deleted;
// WorkerGone: the doctor written is gone or his rows are being moved.
Saved Save(PFN_BUS_SEND busSend, CConsultRecord &record, bool isNew);
// Save in three steps: the log line's note (names asked here, on the
// interface thread), the row and its log line in one transaction (safe off
// the interface thread; Failed when the line is not written), then after
// Done the announcement.
QString SaveNote(PFN_BUS_SEND busSend, CConsultRecord &record);
Saved Write(PFN_BUS_SEND busSend, CConsultRecord &record, bool isNew, const QString &note);
void TellSaved(PFN_BUS_SEND busSend, CConsultRecord &record, bool isNew);

// Doctors only: a consulter who is replaced keeps the rows.
bool ReplaceDoctor(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId);

struct PlannedVisit {
    QString patient;
    QString nextDate;
    QString doctor;
    QString consulter;
    QString aim;
};
// Every branch's consultations planned for a visit from `from` to `to`, both included.
std::vector<PlannedVisit> PlannedVisits(PFN_BUS_SEND busSend, const QDate &from, const QDate &to);

using Consults = std::vector<std::unique_ptr<CConsultRecord>>;
// A patient's consultations, newest first; other branches' rows only when asked.
// Each record is unbound and remembers what it was read with.
Consults OfPatient(PFN_BUS_SEND busSend, const QString &patientId, bool withOtherBranches);
// Null when the row is gone or the database is unavailable.
std::unique_ptr<CConsultRecord> ById(PFN_BUS_SEND busSend, const QString &id);

struct OutcomeCount {
    QString man;   // the doctor's or the consulter's worker id
    int result;
    int count;
};
// Consultations of the range (both "YYYYMMDD", included) counted per person and
// outcome; false when the database is unavailable.
bool OutcomeCounts(PFN_BUS_SEND busSend, const QString &from, const QString &to, bool byConsulter,
                   std::vector<OutcomeCount> &counts);

struct SearchFilter {
    QString from;        // "YYYYMMDD", included
    QString to;
    QString doctor;      // empty: any
    QString consulter;   // empty: any
    int result = 0;
    bool anyResult = true;
};
// One page of the consultations the filter and the user's staff scope allow.
Consults Search(PFN_BUS_SEND busSend, const SearchFilter &filter, int offset, int count);

} // namespace ConsultStore
