#include "visitqueries.h"

#include "reportfilter.h"

namespace VisitQueries {

QString FirstAndReturnVisits(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor,bOrigin,count(*) as sum from patlog where %1 and %2 group by doctor,bOrigin")
            .arg(dateCondition, doctorCondition);
    return QStringLiteral("select start_patient,bOrigin from patlog where %1 and %2").arg(dateCondition, doctorCondition);
}

QString VisitTimes(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select doctor,start_patient from patlog where %1 and %2 order by start_patient")
        .arg(dateCondition, doctorCondition);
}

} // namespace VisitQueries
