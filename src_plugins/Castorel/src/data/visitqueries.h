// Statements of the visit reports over table patlog (the patient module's
// visits), read only. Conditions come from ReportConditions. Every statement
// counts on the server (sum): a year of a chain is too many visits to fetch
// one by one.
#pragma once

#include <QString>

namespace VisitQueries {

// doctor (kind 1) or start_patient (the day, other kinds), bOrigin, sum per
// row and kind of visit; days in order.
QString FirstAndReturnVisits(int kind, const QString &dateCondition, const QString &doctorCondition);
// The visits per hour: kind 1 doctor, start_patient (the first visit of the
// doctor's hour, so doctors come in the order of their first visit), sum;
// other kinds start_patient as "yyyy-MM-dd HH", sum, in order.
QString VisitTimes(int kind, const QString &dateCondition, const QString &doctorCondition);

} // namespace VisitQueries
