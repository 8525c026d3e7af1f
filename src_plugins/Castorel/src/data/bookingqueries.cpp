/*
 * Builds the SQL text of the appointment and first-visit reports; nothing here runs a statement.
 * Bookings groups the rows of CountedBookings by the state that BookingStateColumn computes, while
 * the missed list and its count share MissedCondition and so cover the same appointments. Date and
 * doctor conditions go in as given.
 */
#include "bookingqueries.h"

#include "dayvisits.h"
#include "reportfilter.h"

#include "sqlquote.h"

namespace BookingQueries {

QString FirstVisits(int kind, const QString &dateCondition, const QString &doctorCondition)
{
    // The kept summary's day is the visit's left(start_patient,10).
    const QString key = kind == ReportFilter::kByDoctor ? QStringLiteral("doctor") : QStringLiteral("start_patient");
    // A summary row stands for visit_count visits, so the flag is weighted: a row of 3 asked and
    // one of 2 not asked give sum 5, asked 3.
    return QStringLiteral("select %1, sum(visit_count) as sum, sum(asked*visit_count) as asked from %2 "
                          "where bOrigin = 1 and %3 and %4 group by %1 order by %1")
        .arg(key, DayVisits::From(DayVisits::Grain::Days), dateCondition, doctorCondition);
}

QString BookingStateColumn(const QString &now)
{
    return QStringLiteral("case when missed=0 then 0 when begin>%1 then 2 else 1 end").arg(SqlQuote(now));
}

QString CountedBookings(const QString &now, bool withPatient)
{
    // A day before today has every missed appointment behind, a day after it ahead: the day tells the
    // state. The range and the doctors reach both halves.
    const QString today = SqlQuote(now.left(10));
    // '}' sorts after the space before the time: '2015-05-14}' takes in 23:59:59 of that day yet
    // stops before 2015-05-15.
    const QString todayEnd = SqlQuote(now.left(10) + QLatin1Char('}'));
    // Today stays out of the summary half: its bare day '2015-05-14' sorts below a now of
    // '2015-05-14 09:30:00', so appointments still ahead would count as missed. The union takes
    // its column names from the first half.
    return QStringLiteral("(select day as begin, doctor, missed, bookings from day_bookings where day<>%1%3 union all "
                          "select begin, doctor, missed, 1 from booking where begin>=%1 and begin<%2%4) booking")
        .arg(today, todayEnd, withPatient ? QStringLiteral(" and booked=1") : QString(),
             withPatient ? QStringLiteral(" and patient<>''") : QString());
}

QString Bookings(int kind, const QString &dateCondition, const QString &doctorCondition, const QString &now)
{
    // Grouping by the computed state, not by missed, splits today's rows with missed 1 into missed
    // and ahead.
    const QString state = BookingStateColumn(now);
    const QString from = CountedBookings(now, true);
    if (kind == ReportFilter::kByDoctor)
        return QStringLiteral("select doctor,%3 as missed,sum(bookings) as sum from %4 where %1 and %2"
                              " group by doctor,%3 order by doctor,%3")
            .arg(dateCondition, doctorCondition, state, from);
    return QStringLiteral("select left(begin,10) as begin,%3 as missed,sum(bookings) as sum from %4 "
                          "where %1 and %2 group by left(begin,10),%3 order by left(begin,10)")
        .arg(dateCondition, doctorCondition, state, from);
}

namespace {

QString MissedCondition(const QString &dateCondition, const QString &doctorCondition, const QString &now)
{
    return QStringLiteral("b.missed = 1 and b.begin<=%3 and %1 and %2").arg(dateCondition, doctorCondition, SqlQuote(now));
}

} // namespace

// Read on the key (missed, begin) in its order (the key ends with the id).
QString MissedBookings(const QString &dateCondition, const QString &doctorCondition, const QString &now,
                       const QString &afterBegin, const QString &afterId, int limit)
{
    QString condition = MissedCondition(dateCondition, doctorCondition, now);
    // The id settles ties on begin, so a page neither repeats nor skips appointments that start
    // together.
    if (!afterBegin.isEmpty())
        condition += QStringLiteral(" and b.begin>=%1 and (b.begin>%1 or b.id>%2)").arg(SqlQuote(afterBegin), SqlQuote(afterId));
    // The patient<>'' test belongs to the join: in the where clause it would drop appointments
    // without a patient.
    QString statement = QStringLiteral("select b.id,b.patient,b.name,b.begin,b.end,b.aim,b.note,b.doctor,b.operator,"
                                       "p.id as known,p.name as patient_name,p.str1 as number,p.mobile as mobile "
                                       "from booking b left join patient p on p.id=b.patient and b.patient<>'' where %1 "
                                       "order by b.begin, b.id")
                            .arg(condition);
    if (limit > 0)
        statement += QStringLiteral(" limit %1").arg(limit);
    return statement;
}

QString MissedBookingCount(const QString &dateCondition, const QString &doctorCondition, const QString &now)
{
    return QStringLiteral("select count(*) as n from booking b where %1").arg(MissedCondition(dateCondition, doctorCondition, now));
}

} // namespace BookingQueries
