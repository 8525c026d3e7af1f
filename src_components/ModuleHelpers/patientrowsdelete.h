// A module's rows of a patient being deleted (PM_PATIENT_DELETING):
// they go on a worker while the active window waits (CSaveWait), in one
// transaction with their log lines. A failure is told naming the patient
// and what was not deleted, and 重试 tries again; when the user gives up,
// PM_PATIENT_ROWS_KEPT tells the patient module, which keeps his row marked
// so that a later start finishes. Each part deletes whatever is left, so it
// may run again.
//
//   QStringList gone;
//   if (DeletePatientRows(busSend, name, "病历", [&] { return Store::DeleteOfPatient(busSend, id, name, gone); }))
//       for (const QString &row : gone) Announce(row);   // interface thread
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// True when deleted. deleteRows must not touch widgets; without a widget
// application (a service) it runs as it is.
bool DeletePatientRows(PFN_BUS_SEND busSend, const QString &patientName, const char *what,
                       const std::function<bool()> &deleteRows);
// What the user is told when they were not deleted.
QString PatientRowsNotDeletedText(const QString &patientName, const char *what, const QString &failure);

class CRecordsetLease;

// work on a borrowed connection inside one transaction, committed when it
// returns true (the patient's rows read FOR UPDATE and deleted there). Run
// once more after a deadlock, so work starts from its input (clears its lists).
bool InOneTransaction(PFN_BUS_SEND busSend, const std::function<bool(CRecordsetLease &)> &work);

// One row of the patient's with the log line it goes with (a null note writes
// none); token: the line's own token instead of the call's (another branch's
// row); domain: the branch whose copy the line concerns.
struct LoggedRowDelete {
    LoggedRowDelete(const QString &rowId, const QString &lineNote, int lineToken = -1, const QByteArray &lineDomain = {})
        : id(rowId), note(lineNote), token(lineToken), domain(lineDomain)
    {
    }
    QString id;
    QString note;
    int token;
    QByteArray domain;
};
// Inside the caller's open transaction (the rows read FOR UPDATE in it): each
// row by id with its line. False at the first failure; the caller rolls back.
bool DeleteRowsWithLines(PFN_BUS_SEND busSend, IDbRecordset *rs, const char *table, const char *object, uint16_t token,
                         const QList<LoggedRowDelete> &rows);
