#include "multiplequeries.h"

#include "bookingqueries.h"
#include "dayvisits.h"
#include "reportconditions.h"
#include "reportfilter.h"

namespace MultipleQueries {

namespace {

struct MultipleStatement {
    const char *measures;   // summed per row
    const char *table;      // nullptr: the visits' kept summary
    const char *fixed;      // a condition of its own, "" for none
    const char *dateColumn;
    int dateFormat;
    const char *doctorColumn;
};

// The appointments are grouped by their state too.
const MultipleStatement kMultipleStatements[kStatementCount] = {
    // The visits' kept summary (a null table), its day standing as the visit's start_patient.
    {"sum(visit_count) as sum, sum((bOrigin = 1 and asked = 1)*visit_count) as asked", nullptr, "",
     "start_patient", 2, "doctor"},
    {"count(*) as sum, sum(assist_doctor <> '') as introduced", "patient", "", "start_patient", 1, "first_doctor"},
    {"%1 as missed,count(*) as sum", "booking", "", "begin", 2, "doctor"},
    {"sum(if(iscancel = 0, fee_need, 0)) as sum, sum(if(iscancel = 0, fee_fact, 0)) as fact, "
     "sum(if(iscancel = 1, fee_need, 0)) as voided",
     "receipt", "iscancel in (0, 1) and ", "date", 1, "Server"},
};

} // namespace

const char *DateColumn(Statement statement)
{
    return kMultipleStatements[statement].dateColumn;
}

int DateFormat(Statement statement)
{
    return kMultipleStatements[statement].dateFormat;
}

const char *DoctorColumn(Statement statement)
{
    return kMultipleStatements[statement].doctorColumn;
}

QString Text(Statement statement, int kind, const QString &dateCondition, const QString &doctorCondition,
             const QString &now)
{
    const MultipleStatement &s = kMultipleStatements[statement];
    const bool byDoctor = kind == ReportFilter::kByDoctor;
    const QString name = QLatin1String(byDoctor ? s.doctorColumn : s.dateColumn);
    const QString key = byDoctor ? name : ReportConditions::Day(name, s.dateFormat);
    const QString state = BookingQueries::BookingStateColumn(now);
    QString measures = QLatin1String(s.measures);
    QString group = key;
    if (statement == kBookings) {
        measures = measures.arg(state);
        group += QLatin1Char(',') + state;
    }
    // Rows come by doctor or by day.
    return QStringLiteral("select %1 as %2,%3 from %4 where %5%6 and %7 group by %8 order by %1")
        .arg(key, name, measures, s.table ? QString::fromLatin1(s.table) : DayVisits::From(DayVisits::Grain::Days),
             QLatin1String(s.fixed), dateCondition, doctorCondition, group);
}

} // namespace MultipleQueries
