#include "bookingqueries.h"

#include "reportfilter.h"

namespace BookingQueries {

QString FirstVisits(int kind, bool askedDoctorOnly, const QString &dateCondition, const QString &doctorCondition)
{
    const QString first = askedDoctorOnly ? QStringLiteral("bOrigin = 1 and doctor = favorit and doctor <> ''")
                                          : QStringLiteral("bOrigin = 1");
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor, count(*) as sum from patlog where %1 and %2 and %3 group by doctor"
                              " order by doctor")
            .arg(first, dateCondition, doctorCondition);
    return QStringLiteral("select start_patient from patlog where %1 and %2 and %3 order by start_patient")
        .arg(first, dateCondition, doctorCondition);
}

QString Bookings(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor,missed,count(*) as sum from booking where patient<>'' and %1 and %2"
                              " group by doctor,missed order by doctor,missed")
            .arg(dateCondition, doctorCondition);
    return QStringLiteral("select begin,missed from booking where patient<>'' and %1 and %2 order by begin")
        .arg(dateCondition, doctorCondition);
}

QString MissedBookings(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select * from booking where missed = 1 and %1 and %2 order by begin")
        .arg(dateCondition, doctorCondition);
}

} // namespace BookingQueries
