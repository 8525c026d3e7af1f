// Statements of the new-patient lists over tables patient, patlog and
// receipt, read only; the clinic's own rows (section '') only where a
// patient's history is summed.
#pragma once

#include <QString>
#include <QStringList>

namespace NewPatientQueries {

// id, howKnow, start_patient of the clinic's patients whose file was opened
// in the range, in no order; the conditions name the patient's columns
// start_patient and first_doctor.
QString NewPatientKeys(const QString &dateCondition, const QString &doctorCondition);
// Those of ids with the columns the list shows (number their str1), in no
// order, each with visits: its visits, and amount: the receivable of its
// valid receipts (NULL for none), both all time.
QString NewPatientsAmong(const QStringList &ids);
// id, patient, doctor, start_patient of the first visits of the range
// without a valid receipt of their day under a doctor of serverCondition, by
// time and id, with the patient's name, number and mobile from the patient
// table (known empty when it lacks the patient); the conditions name
// l.start_patient, l.doctor and r.Server. A page: the times after
// afterStart (empty: from the first) up to and with upTo (empty: to the end).
QString UnpaidFirstVisits(const QString &dateCondition, const QString &doctorCondition, const QString &serverCondition,
                          const QString &afterStart = QString(), const QString &upTo = QString());
// As bound, the time of the limit-th of those visits after afterStart (the
// last one's when fewer, NULL for none): a page ends on a whole time.
QString UnpaidFirstVisitBound(const QString &dateCondition, const QString &doctorCondition,
                              const QString &serverCondition, const QString &afterStart, int limit);
// Their count as n.
QString UnpaidFirstVisitCount(const QString &dateCondition, const QString &doctorCondition, const QString &serverCondition);

} // namespace NewPatientQueries
