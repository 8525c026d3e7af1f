// A view's rows of the current patient read on a worker (CBackgroundRead), so
// a table another client holds never holds the interface thread. Patients
// chosen while a read runs wait for it; its result is then dropped and the
// patient chosen last is read: only his rows are shown. Declare it last in
// the view, so a read under way ends before the rest of the view goes.
//
//   m_read.Read(patientId, [busSend](const QString &patient) -> CBackgroundRead::Apply {
//       Rows rows = ReadRows(busSend, patient);   // no widget here
//       return [this, rows] { Show(rows); };     // interface thread
//   });
#pragma once

#include "backgroundread.h"

#include <QString>

#include <functional>

class CPatientRead {
public:
    using ReadRows = std::function<CBackgroundRead::Apply(const QString &patientId)>;

    // The patient's rows to be shown, replacing any patient asked for before.
    void Read(const QString &patientId, ReadRows read);
    // A read runs or waits to run.
    bool Busy() const { return m_read.Busy() || static_cast<bool>(m_pending); }

private:
    void StartPending();

    ReadRows m_pending;
    QString m_pendingPatient;
    CBackgroundRead m_read;   // last: its end drops what is still queued
};
