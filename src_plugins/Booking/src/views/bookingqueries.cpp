// Search and refresh statements; see bookingqueries.h.
#include "bookingqueries.h"

#include "bookingrecord.h"

#include "lurovin.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace BookingQueries {

namespace {
// Builds the select statements on table booking as text and runs one of them into a chart. A
// search scope becomes a single condition shared by the plain, the counting and the paged
// statement, so a count and its pages describe the same rows. Texts and dates pass through
// SqlQuote on their way into a statement.
QString Day(const QDate &date)
{
    return SqlQuote(date.toString(QStringLiteral("yyyy-MM-dd")));
}
} // namespace

namespace {
QString SearchCondition(const SearchScope &scope)
{
    // A part of the scope that restricts nothing becomes 1=1, so the four parts can be joined with
    // "and" whatever was chosen.
    QString patient = QStringLiteral("1=1");
    if (scope.patientKind == SearchScope::OnePatient)
        patient = QStringLiteral("patient=%1").arg(SqlQuote(scope.patient));
    else if (scope.patientKind == SearchScope::Temporary) {
        if (scope.name.isEmpty())
            patient = QStringLiteral("mobile=%1").arg(SqlQuote(scope.mobile));
        else if (scope.mobile.isEmpty())
            patient = QStringLiteral("name=%1").arg(SqlQuote(scope.name));
        else
            patient = QStringLiteral("(name=%1 or mobile=%2)").arg(SqlQuote(scope.name), SqlQuote(scope.mobile));
    }
    const QString doctor = scope.doctor.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("doctor=%1").arg(SqlQuote(scope.doctor));
    // Both dates must be valid; a single valid one restricts nothing.
    const QString date = scope.from.isValid() && scope.to.isValid()
                             ? QStringLiteral("(date>=%1 and date<=%2)").arg(Day(scope.from), Day(scope.to))
                             : QStringLiteral("1=1");
    // Joined to the chosen doctor, not put in its place: a user limited to doctor 5 who picks
    // doctor 7 finds no rows.
    const QString own = scope.ownDoctor.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("doctor=%1").arg(SqlQuote(scope.ownDoctor));
    return QStringLiteral("%1 and %2 and %3 and %4 and patient!=''").arg(patient, doctor, date, own);
}
} // namespace

QString SearchStatement(const SearchScope &scope)
{
    return QStringLiteral("select * from booking where %1 order by begin").arg(SearchCondition(scope));
}

QString SearchCountStatement(const SearchScope &scope)
{
    return QStringLiteral("select count(*) as n from booking where %1").arg(SearchCondition(scope));
}

QString SearchPageStatement(const SearchScope &scope, const QString &afterBegin, const QString &afterId, int limit)
{
    QString condition = SearchCondition(scope);
    // Continues after the last row read, in the order of the statement below. After a row begun at
    // 09:00 with id 7 come earlier beginnings, or 09:00 with an id below 7; without the id, rows
    // of equal time would be skipped or repeated.
    if (!afterBegin.isEmpty())
        condition += QStringLiteral(" and (begin<%1 or (begin=%1 and id<%2))").arg(SqlQuote(afterBegin), SqlQuote(afterId));
    QString statement = QStringLiteral("select * from booking where %1 order by begin desc, id desc").arg(condition);
    if (limit > 0)
        statement += QStringLiteral(" limit %1").arg(limit);
    return statement;
}

QString RefreshStatement(const QString &doctor, const QDate &from, const QDate &to)
{
    return QStringLiteral("select * from booking where section!='' and doctor=%1 and date>=%2 and date<=%3")
        .arg(SqlQuote(doctor), Day(from), Day(to));
}

int ImportInto(PFN_BUS_SEND busSend, const QString &statement, CLurovin *chart)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return -1;
    const int count = rs.Query(statement);
    // A negative count becomes 0, which leaves -1 to mean no connection. Without a chart the rows
    // are counted but not read.
    if (count <= 0 || !chart)
        return qMax(count, 0);
    CBookingRecord record(rs.Get());
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const unsigned char flags = (record.GetConfirmed() ? ITEM_CONFIRMED : 0) | (record.GetMissed() == 0 ? ITEM_ARRIVED : 0);
        chart->ImportItem(record.GetId(), record.GetDoctor(), record.GetPatient(), record.GetName(), record.GetAim(),
                          record.GetBegin(), record.GetEnd(), record.GetNote(), flags);
    }
    return count;
}

} // namespace BookingQueries
