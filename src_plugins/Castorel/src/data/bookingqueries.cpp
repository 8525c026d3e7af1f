#include "bookingqueries.h"

#include "reportfilter.h"

#include "sqlquote.h"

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

QString BookingStateColumn(const QString &now)
{
    return QStringLiteral("case when missed=0 then 0 when begin>%1 then 2 else 1 end").arg(SqlQuote(now));
}

QString Bookings(int kind, const QString &dateCondition, const QString &doctorCondition, const QString &now)
{
    const QString state = BookingStateColumn(now);
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor,%3 as missed,count(*) as sum from booking where patient<>'' and %1 and %2"
                              " group by doctor,%3 order by doctor,%3")
            .arg(dateCondition, doctorCondition, state);
    return QStringLiteral("select begin,%3 as missed from booking where patient<>'' and %1 and %2 order by begin")
        .arg(dateCondition, doctorCondition, state);
}

QString MissedBookings(const QString &dateCondition, const QString &doctorCondition, const QString &now)
{
    return QStringLiteral("select * from booking where missed = 1 and begin<=%3 and %1 and %2 order by begin")
        .arg(dateCondition, doctorCondition, SqlQuote(now));
}

} // namespace BookingQueries
