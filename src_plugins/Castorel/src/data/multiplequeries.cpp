#include "multiplequeries.h"

#include "bookingqueries.h"
#include "reportfilter.h"

namespace MultipleQueries {

namespace {

struct MultipleStatement {
    const char *byDoctor;   // the columns for kind 1
    const char *byDay;      // the columns for the other kinds
    const char *table;
    const char *fixed;      // a condition of its own, "" for none
    const char *dateColumn;
    int dateFormat;
    const char *doctorColumn;
};

// Kind 1 groups by the doctor column (and missed for the appointments).
const MultipleStatement kMultipleStatements[kStatementCount] = {
    {"doctor,count(*) as sum", "start_patient", "patlog", "", "start_patient", 2, "doctor"},
    {"first_doctor,count(*) as sum", "start_patient", "patient", "", "start_patient", 1, "first_doctor"},
    {"doctor,count(*) as sum", "start_patient", "patlog", "bOrigin = 1 and doctor = favorit and doctor <> '' and ",
     "start_patient", 2, "doctor"},
    {"doctor,%1 as missed,count(*) as sum", "begin,%1 as missed", "booking", "", "begin", 2, "doctor"},
    {"Server,sum(fee_need) as sum, sum(fee_fact) as fact", "date,fee_need, fee_fact", "receipt", "iscancel = 0 and ",
     "date", 1, "Server"},
    {"Server,sum(fee_need) as sum", "date,fee_need", "receipt", "iscancel = 1 and ", "date", 1, "Server"},
    {"first_doctor,count(*) as sum", "start_patient", "patient", "assist_doctor <> '' and ", "start_patient", 1,
     "first_doctor"},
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
    const QString state = BookingQueries::BookingStateColumn(now);
    QString group;
    if (byDoctor)
        group = QStringLiteral(" group by %1%2")
                    .arg(QLatin1String(s.doctorColumn), statement == kBookings ? QLatin1Char(',') + state : QString());
    // Grouped rows come by doctor; single records by their day.
    const QString order = QStringLiteral(" order by %1")
                              .arg(byDoctor ? QLatin1String(s.doctorColumn) : QLatin1String(s.dateColumn));
    QString columns = QLatin1String(byDoctor ? s.byDoctor : s.byDay);
    if (statement == kBookings)
        columns = columns.arg(state);
    return QStringLiteral("select %1 from %2 where %3%4 and %5%6%7")
        .arg(columns, QLatin1String(s.table), QLatin1String(s.fixed), dateCondition, doctorCondition, group, order);
}

} // namespace MultipleQueries
