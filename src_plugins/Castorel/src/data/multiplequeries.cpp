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

// The valid receipts from the charge module's summary of each doctor's receipts per stored date
// (grain 's'), the voided ones from their key: a year reads days and voids, not every receipt. The
// range and the doctors reach both halves. A void's counter-receipt (original set) is voided too
// and negates the receipt: only the voided receipt itself counts.
const char kReceiptFigures[] =
    "(select staff as Server, period as date, fee_need as valid_need, fee_fact as valid_fact, 0 as voided_need "
    "from day_receipts where kind='Server' and grain='s' union all select Server, date, 0, 0, fee_need from receipt "
    "where iscancel = 1 and original = '') receipt";

// The appointments (their table made by the state's time) are grouped by their state too.
const MultipleStatement kMultipleStatements[kStatementCount] = {
    // The visits' kept summary (a null table), its day standing as the visit's start_patient.
    {"sum(visit_count) as sum, sum((bOrigin = 1 and asked = 1)*visit_count) as asked", nullptr, "",
     "start_patient", 2, "doctor"},
    {"count(*) as sum, sum(assist_doctor <> '') as introduced", "patient", "", "start_patient", 1, "first_doctor"},
    {"%1 as missed,sum(bookings) as sum", "", "", "begin", 2, "doctor"},
    {"sum(valid_need) as sum, sum(valid_fact) as fact, sum(voided_need) as voided", kReceiptFigures, "", "date", 1,
     "Server"},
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
    QString table = s.table ? QString::fromLatin1(s.table) : DayVisits::From(DayVisits::Grain::Days);
    QString group = key;
    if (statement == kBookings) {
        measures = measures.arg(state);
        table = BookingQueries::CountedBookings(now, false);
        group += QLatin1Char(',') + state;
    }
    // Rows come by doctor or by day.
    return QStringLiteral("select %1 as %2,%3 from %4 where %5%6 and %7 group by %8 order by %1")
        .arg(key, name, measures, table, QLatin1String(s.fixed), dateCondition, doctorCondition, group);
}

} // namespace MultipleQueries
