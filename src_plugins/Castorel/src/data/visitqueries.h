// Statements of the visit reports over table patlog (the patient module's
// visits), read only. Conditions come from ReportConditions.
#pragma once

#include <QString>

namespace VisitQueries {

// Kind 1: doctor, bOrigin, sum per doctor and kind of visit; other kinds:
// start_patient, bOrigin per visit, in the server's order.
QString FirstAndReturnVisits(int kind, const QString &dateCondition, const QString &doctorCondition);
// doctor, start_patient per visit, by time.
QString VisitTimes(const QString &dateCondition, const QString &doctorCondition);

} // namespace VisitQueries
