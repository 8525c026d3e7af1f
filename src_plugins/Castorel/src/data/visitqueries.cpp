#include "visitqueries.h"

#include "reportfilter.h"

namespace VisitQueries {

QString FirstAndReturnVisits(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor,bOrigin,count(*) as sum from patlog where %1 and %2 group by doctor,bOrigin")
            .arg(dateCondition, doctorCondition);
    return QStringLiteral("select left(start_patient,10) as start_patient,bOrigin,count(*) as sum from patlog where %1 "
                          "and %2 group by left(start_patient,10),bOrigin order by left(start_patient,10)")
        .arg(dateCondition, doctorCondition);
}

QString VisitTimes(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor,min(start_patient) as start_patient,count(*) as sum from patlog where %1 "
                              "and %2 group by doctor,substr(start_patient,12,2) order by min(start_patient)")
            .arg(dateCondition, doctorCondition);
    return QStringLiteral("select left(start_patient,13) as start_patient,count(*) as sum from patlog where %1 and %2 "
                          "group by left(start_patient,13) order by left(start_patient,13)")
        .arg(dateCondition, doctorCondition);
}

} // namespace VisitQueries
