// A view's rows of the current patient read on a worker (CBackgroundRead), so
// a table another client holds never holds the interface thread. Patients
// chosen while a read runs wait for it; its result is then dropped and the
// patient chosen last is read: only his rows are shown. The view's end
// abandons a read under way (CBackgroundRead): the read must not use the view.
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
    CBackgroundRead m_read;
};
