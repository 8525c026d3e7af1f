// Statements of the new-patient lists over tables patient, patlog and
// receipt, read only; the clinic's own rows (section '') only where a
// patient's history is summed.
#pragma once

#include <QString>
#include <QStringList>

namespace NewPatientQueries {

// Patients whose file was opened in the range (the columns the list shows),
// in no order, each with visits: its visits, and amount: the receivable of
// its valid receipts (NULL for none), both all time; the conditions name the
// patient's columns start_patient and first_doctor.
QString NewPatients(const QString &dateCondition, const QString &doctorCondition);
// patient, doctor, start_patient of the first visits of the range without a
// valid receipt of their day under a doctor of serverCondition, by time; the
// conditions name l.start_patient, l.doctor and r.Server.
QString UnpaidFirstVisits(const QString &dateCondition, const QString &doctorCondition, const QString &serverCondition);

} // namespace NewPatientQueries
