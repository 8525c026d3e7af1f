#include "visitqueries.h"

#include "dayvisits.h"
#include "reportfilter.h"

namespace VisitQueries {

QString FirstAndReturnVisits(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    const QString days = DayVisits::From(DayVisits::Grain::Days);
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor,bOrigin,sum(visit_count) as sum from %1 where %2 and %3 group by "
                              "doctor,bOrigin")
            .arg(days, dateCondition, doctorCondition);
    return QStringLiteral("select start_patient,bOrigin,sum(visit_count) as sum from %1 where %2 and %3 group by "
                          "start_patient,bOrigin order by start_patient")
        .arg(days, dateCondition, doctorCondition);
}

// By doctor the rows come in the order of each doctor's first visit of the
// range, found on the visits' key (doctor, start_patient) a doctor at a time;
// the hour stands where a visit's time holds it. The doctors' first visits
// are read first: with the hours' rows outside, fresh statistics made the
// server run that group once per hour row, for minutes.
QString VisitTimes(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    const QString hours = DayVisits::From(DayVisits::Grain::Hours);
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select straight_join h.doctor,concat('0000-00-00 ',h.hour) as start_patient,h.sum from "
                              "(select doctor as first_doctor,min(start_patient) as first from patlog where %2 and %3 "
                              "group by doctor) f join (select patlog.doctor,substr(patlog.hour,2,2) as hour,"
                              "sum(patlog.visit_count) as sum from %1 where %2 and %3 group by patlog.doctor,"
                              "substr(patlog.hour,2,2)) h on h.doctor=f.first_doctor order by f.first,h.hour")
            .arg(hours, dateCondition, doctorCondition);
    return QStringLiteral("select concat(start_patient,hour) as start_patient,sum(visit_count) as sum from %1 where %2 "
                          "and %3 group by concat(start_patient,hour) order by concat(start_patient,hour)")
        .arg(hours, dateCondition, doctorCondition);
}

} // namespace VisitQueries
