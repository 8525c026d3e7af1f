// A module's rows of a patient whose own row is gone (PM_PATIENT_DELETING):
// they go on a worker while the active window waits (CSaveWait), in one
// transaction with their log lines. A failure is told naming the patient
// and what was not deleted, and 重试 tries again; nothing else is undone.
//
//   QStringList gone;
//   if (DeletePatientRows(busSend, name, "病历", [&] { return Store::DeleteOfPatient(busSend, id, name, gone); }))
//       for (const QString &row : gone) Announce(row);   // interface thread
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

#include <functional>

// True when deleted. deleteRows must not touch widgets; without a widget
// application (a service) it runs as it is.
bool DeletePatientRows(PFN_BUS_SEND busSend, const QString &patientName, const char *what,
                       const std::function<bool()> &deleteRows);
// What the user is told when they were not deleted.
QString PatientRowsNotDeletedText(const QString &patientName, const char *what, const QString &failure);

// One row of the patient's with the log line it goes with (a null note writes none).
struct LoggedRowDelete {
    QString id;
    QString note;
};
// Inside the caller's open transaction (the rows read FOR UPDATE in it): each
// row by id with its line. False at the first failure; the caller rolls back.
bool DeleteRowsWithLines(PFN_BUS_SEND busSend, IDbRecordset *rs, const char *table, const char *object, uint16_t token,
                         const QList<LoggedRowDelete> &rows);
