#include "bookingqueries.h"

#include "dayvisits.h"
#include "reportfilter.h"

#include "sqlquote.h"

namespace BookingQueries {

QString FirstVisits(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    // The kept summary's day is the visit's left(start_patient,10).
    const QString key = kind == ReportFilter::kByDoctor ? QStringLiteral("doctor") : QStringLiteral("start_patient");
    return QStringLiteral("select %1, sum(visit_count) as sum, sum(asked*visit_count) as asked from %2 "
                          "where bOrigin = 1 and %3 and %4 group by %1 order by %1")
        .arg(key, DayVisits::From(DayVisits::Grain::Days), dateCondition, doctorCondition);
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
    return QStringLiteral("select left(begin,10) as begin,%3 as missed,count(*) as sum from booking where patient<>'' "
                          "and %1 and %2 group by left(begin,10),%3 order by left(begin,10)")
        .arg(dateCondition, doctorCondition, state);
}

QString MissedBookings(const QString &dateCondition, const QString &doctorCondition, const QString &now)
{
    return QStringLiteral("select patient,name,begin,end,aim,note,doctor,operator from booking where missed = 1 and "
                          "begin<=%3 and %1 and %2 order by begin")
        .arg(dateCondition, doctorCondition, SqlQuote(now));
}

} // namespace BookingQueries
