/*
 * Builds the SQL of the statistics windows as text, runs it on the caller's recordset through
 * Recordset::Query and hands that call's result back unchanged. BranchCondition, WorkerCondition
 * and AndWorker turn the user's choices into fragments, which the query functions splice in as
 * they come; dates, patient ids, names and numbers are quoted here. The shape of a fragment
 * matters: some places take a bare condition, others one that brings its own "and" or is empty.
 * Days are compared as text, so each column is asked in one of two forms, dashed or eight digits.
 */
#include "statisticsdata.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"

namespace StatisticsData {

namespace {

// Year first and zero padded, so text order is date order: 2024-03-05 sorts before 2024-12-01. The
// eight-digit form below keeps the same property, but the two forms must not be mixed in one
// comparison.
QString StatisticDashedDay(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString StatisticDigitDay(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// The last text of a day: every "date time" of that day compares lower.
QString StatisticDayEnd(const QDate &date)
{
    // The brace is added before quoting so that it lands inside the literal. For 5 March 2024 the
    // bound is 2024-03-05}: "2024-03-05 23:59:59" is lower because a space sorts before the brace,
    // and 2024-03-06 is higher because 6 already beats 5.
    return SqlQuote(StatisticDashedDay(date) + u'}');
}

} // namespace

// The first matching case wins: a clinic is held to rows with an empty branch whatever else is
// set, and a chosen branch overrides the list. The empty result means no limit. Each non-empty
// result starts with " and", so it can only follow another condition.
QString BranchCondition(const QString &column, const BranchChoice &choice)
{
    if (!choice.headOffice)
        return QStringLiteral(" and %1='' ").arg(column);
    if (choice.chosen)
        return QStringLiteral(" and %1=%2").arg(column, SqlQuote(choice.branchId));
    if (choice.scoped)
        return QStringLiteral(" and %1 IN (%2)").arg(column, SqlQuoteList(choice.listed));
    return QString();
}

// Gives a complete condition without "and", fit to stand directly after "where"; 1=1 keeps the
// statement valid when no worker is chosen.
QString WorkerCondition(const char *column, const QString &workerId)
{
    if (workerId.isEmpty())
        return QStringLiteral("1=1");
    return QStringLiteral("%1=%2").arg(QLatin1String(column), SqlQuote(workerId));
}

// For places where a condition already stands in front. Empty input gives empty text, so the
// statement simply goes on.
QString AndWorker(const char *column, const QString &workerId)
{
    if (workerId.isEmpty())
        return QString();
    return QStringLiteral(" and %1 ").arg(WorkerCondition(column, workerId));
}

// doctorCondition stands right after "where" and must not be empty or start with "and";
// WorkerCondition gives that form. An empty scopeCondition becomes 1=1 because an "and" is already
// written before it. Sorting by section first keeps the rows of one branch together.
int Registrations(IDbRecordset *rs, const QString &doctorCondition, const QDate &from, const QDate &to,
                  const QString &scopeCondition, const QString &branchCondition)
{
    return Recordset::Query(rs, QStringLiteral("select * from patlog where %1 and start_patient>=%2 and "
                                               "start_patient<=%3 and type=0 and %4 %5 order by section "
                                               "desc,start_patient")
                                    .arg(doctorCondition, SqlQuote(StatisticDashedDay(from)), StatisticDayEnd(to),
                                         scopeCondition.isEmpty() ? QStringLiteral("1=1") : scopeCondition,
                                         branchCondition));
}

// Unlike Registrations, doctorCondition follows other conditions here, so it needs the AndWorker
// form or empty text.
int RegistrationLog(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &doctorCondition,
                    const QString &branchCondition)
{
    return Recordset::Query(rs, QStringLiteral("select * from patlog where start_patient>=%1 and start_patient<=%2 "
                                               "and type=0 %3 %4 order by start_patient")
                                    .arg(SqlQuote(StatisticDashedDay(from)), StatisticDayEnd(to), doctorCondition,
                                         branchCondition));
}

int Referrals(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &outDoctorCondition)
{
    return Recordset::Query(rs, QStringLiteral("select * from patlog where out_time>=%1 and out_time<=%2 and type=1 "
                                               "%3 order by section desc,out_time")
                                    .arg(SqlQuote(StatisticDashedDay(from)), StatisticDayEnd(to), outDoctorCondition));
}

int ChargeSums(IDbRecordset *rs, bool headOffice, const QString &serverCondition, const QDate &from, const QDate &to,
               const QString &branchCondition)
{
    // Both bounds are plain eight-digit days and inclusive, so from and to may be the same day.
    const QString range = QStringLiteral("iscancel=0 and %1 and date>=%2 and date<=%3")
                              .arg(serverCondition, SqlQuote(StatisticDigitDay(from)), SqlQuote(StatisticDigitDay(to)));
    // The reduction is total minus need and does not depend on what was paid: total 100, need 80
    // and paid 50 give a takeoff of 20.
    const QString sums = QStringLiteral("sum(fee_need) as fee_need,sum(fee_fact) as fee_fact,"
                                        "sum(fee_total-fee_need) as takeoff");
    // The clinic statement fixes the empty section itself, so branchCondition goes unused and the
    // result has no section column to read.
    if (!headOffice)
        return Recordset::Query(rs, QStringLiteral("select server,client,date,%1 from receipt where %2 and section='' "
                                                   "group by server,client,date")
                                        .arg(sums, range));
    // No space stands between range and branchCondition; the fragment brings its own, as
    // BranchCondition does.
    return Recordset::Query(rs, QStringLiteral("select section,server,client,date,%1 from receipt where %2%3 group by "
                                               "section,server,client,date")
                                    .arg(sums, range, branchCondition));
}

// scopeCondition enters only the clinic statement and branchCondition only the head office one.
// Three records of one doctor for one patient on one day come back as a single row with sum 3.
int TreatmentCounts(IDbRecordset *rs, bool headOffice, const QString &doctorCondition, const QDate &from,
                    const QDate &to, const QString &scopeCondition, const QString &branchCondition)
{
    const QString range = QStringLiteral("%1 and date>=%2 and date<=%3")
                              .arg(doctorCondition, SqlQuote(StatisticDigitDay(from)), SqlQuote(StatisticDigitDay(to)));
    if (!headOffice)
        return Recordset::Query(rs, QStringLiteral("select doctor,patient,date,count(*) as sum from treatment where %1 "
                                                   "and section='' and %2 group by doctor,patient,date")
                                        .arg(range, scopeCondition.isEmpty() ? QStringLiteral("1=1") : scopeCondition));
    return Recordset::Query(rs, QStringLiteral("select section,doctor,patient,date,count(*) as sum from treatment where "
                                               "%1%2 group by section,doctor,patient,date")
                                    .arg(range, branchCondition));
}

int FirstVisits(IDbRecordset *rs, const QString &doctorCondition, const QDate &from, const QDate &to,
                const QString &branchCondition)
{
    return Recordset::Query(rs, QStringLiteral("select * from patlog where bOrigin=1 %1 and start_patient>%2 and "
                                               "start_patient<%3 %4 order by start_patient")
                                    .arg(doctorCondition, SqlQuote(StatisticDashedDay(from)), StatisticDayEnd(to), branchCondition));
}

// The days limit oper_time, which is compared in the dashed form, unlike the date column of the
// same table in ChargeSums.
int Payments(IDbRecordset *rs, const QDate &from, const QDate &to, const QStringList &patients)
{
    return Recordset::Query(rs, QStringLiteral("select id,client,oper_time from receipt where ispayed=1 and iscancel=0 "
                                               "and (type=0 or type=2) and Server<>'' and oper_time>=%1 and "
                                               "oper_time<=%2 and Client IN(%3)")
                                    .arg(SqlQuote(StatisticDashedDay(from)), StatisticDayEnd(to), SqlQuoteList(patients)));
}

// The two tables are joined by the where clause, so an examination whose patient has no row in
// patient is left out.
int FirstExams(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &doctorCondition,
               const QString &branchCondition)
{
    return Recordset::Query(rs, QStringLiteral("select a.section,a.doctor,a.nurse,a.date,a.patient,b.name,b.phone,"
                                               "b.mobile,b.str1,b.start_patient from first_exam as a, patient as b "
                                               "where a.patient=b.id and a.date>=%1 and a.date<%2 %3 %4 order by "
                                               "a.date")
                                    .arg(SqlQuote(StatisticDashedDay(from)), StatisticDayEnd(to), doctorCondition, branchCondition));
}

// In time order, so the first row met for a patient is the earliest registration of the range.
int DayRegistrations(IDbRecordset *rs, const QDate &from, const QDate &to, const QStringList &patients)
{
    return Recordset::Query(rs, QStringLiteral("select patient,start_patient,bOrigin from patlog where "
                                               "start_patient>=%1 and start_patient<=%2 and patient IN(%3) order by "
                                               "start_patient")
                                    .arg(SqlQuote(StatisticDashedDay(from)), StatisticDayEnd(to), SqlQuoteList(patients)));
}

// Rows without a doctor are left out, and a doctor with nothing to count gets no row rather than a
// zero.
int DoctorsDay(IDbRecordset *rs, DoctorDayCount count, const QDate &day)
{
    const QString onDay = QStringLiteral("doctor<>'' and start_patient>=%1 and start_patient<=%2")
                              .arg(SqlQuote(StatisticDashedDay(day)), StatisticDayEnd(day));
    switch (count) {
    case DoctorDayCount::InTreatment:
        return Recordset::Query(rs, QStringLiteral("select doctor, count(id) as numb from patlog where %1 and "
                                                   "end_doctor='' group by doctor")
                                        .arg(onDay));
    case DoctorDayCount::All:
        return Recordset::Query(
            rs, QStringLiteral("select doctor, count(id) as numb from patlog where %1 group by doctor").arg(onDay));
    case DoctorDayCount::LastFinish:
        break;
    }
    // Reached by LastFinish. The maximum is taken over text, and open registrations, whose
    // end_doctor is empty, are excluded, so a doctor who has finished none is absent.
    return Recordset::Query(rs, QStringLiteral("select doctor, max(end_doctor) as numb from patlog where %1 and "
                                               "end_doctor<>'' group by doctor")
                                    .arg(onDay));
}

// The left join keeps patients without a card, with a null code; a patient with two cards gives
// two rows.
int CreatedPatients(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &name, const QString &number,
                    const QString &branchCondition)
{
    QString sql = QStringLiteral("select a.id, a.name,a.str1, a.card, a.start_patient, a.mobile, a.phone, b.code from "
                                 "patient as a LEFT JOIN tessimorbase as b ON a.id=b.patientid where "
                                 "a.start_patient>=%1 and a.start_patient<=%2 %3")
                      .arg(SqlQuote(StatisticDigitDay(from)), SqlQuote(StatisticDigitDay(to)), branchCondition);
    // The name is brought into its stored form before comparing, since the match is exact. The
    // filters are added after the first arg call, so a percent sign in them is not taken for a
    // placeholder.
    if (!name.isEmpty())
        sql += QStringLiteral(" and a.name=%1").arg(SqlQuote(CTableRecord::StoredForm(name)));
    if (!number.isEmpty())
        sql += QStringLiteral(" and a.str1=%1").arg(SqlQuote(number));
    // Sorting by id after the time keeps the card rows of one patient next to each other.
    return Recordset::Query(rs, sql + QStringLiteral(" order by a.start_patient,a.id,b.code"));
}

// The call list sets day and time as separate texts, so the plain last day as upper bound takes in
// all its calls.
int Calls(IDbRecordset *rs, const QDate &from, const QDate &to)
{
    return Recordset::Query(rs, QStringLiteral("select * from callin where date>=%1 and date<=%2 order by date, calltime")
                                    .arg(SqlQuote(StatisticDashedDay(from)), SqlQuote(StatisticDashedDay(to))));
}

} // namespace StatisticsData
