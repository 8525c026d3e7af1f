#include "patientsearchqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "tablerecord.h"

#include <QRegularExpression>

namespace PatientSearchQueries {

namespace {

QString Limit(int offset)
{
    return QStringLiteral(" limit %1,%2").arg(offset).arg(kScreenRows);
}

QString Contains(const char *column, const QString &text)
{
    return QStringLiteral("instr(binary %1,%2) > 0").arg(QLatin1String(column), SqlQuote(CTableRecord::StoredForm(text)));
}

// The parts stay in their order; a separator matches any text.
QString PartsInOrder(const char *column, const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,，\\s]+"));
    QStringList parts = CTableRecord::StoredForm(text).split(separators, Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = SqlLikeEscape(part);
    const QString pattern = QLatin1Char('%') + parts.join(QLatin1Char('%')) + QLatin1Char('%');
    return QStringLiteral("%1 like binary %2").arg(QLatin1String(column), SqlQuote(pattern));
}

QString Equals(const char *column, const QString &value)
{
    return value.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("%1=%2").arg(QLatin1String(column), SqlQuote(value));
}

QString Between(const char *column, const QString &from, const QString &to)
{
    return QStringLiteral("%1 >=%2 and %1 <=%3").arg(QLatin1String(column), SqlQuote(from), SqlQuote(to));
}

QString TwoDigits(int value)
{
    return value > 0 ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QStringLiteral("__");
}

int Run(IDbRecordset *rs, const QString &sql)
{
    return Recordset::Query(rs, sql);
}

} // namespace

int ByName(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,keeper,address,phone,mobile,first_doctor from patient where %1 and %2")
                       .arg(Contains("name", text), own));
}

int ByFriend(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,address,phone,mobile,first_doctor,keeper from patient where %1 and %2")
                       .arg(Contains("keeper", text), own));
}

int ByWorkUnit(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,first_date,work_unit,phone,mobile,first_doctor from patient where %1 and %2")
                       .arg(Contains("work_unit", text), own));
}

int ByAddress(IDbRecordset *rs, const QString &text, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,address,phone,mobile,first_doctor from patient where %1 and %2")
                       .arg(PartsInOrder("address", text), own));
}

int ByNote(IDbRecordset *rs, const QString &text, const QString &from, const QString &to, const QString &own)
{
    return Run(rs, QStringLiteral("select id,name,address,phone,mobile,first_doctor,note from patient where %1 and %2 and %3")
                       .arg(PartsInOrder("note", text), Between("first_date", from, to), own));
}

int ByPhone(IDbRecordset *rs, const QString &text, const QString &own)
{
    const QString pattern = SqlLikeContains(CTableRecord::StoredForm(text));
    return Run(rs, QStringLiteral("select id,name,phone,mobile,address,first_doctor from patient where "
                                  "(phone like %1 or mobile like %1) and %2")
                       .arg(pattern, own));
}

int ByFirstDoctor(IDbRecordset *rs, const QString &doctor, const QString &from, const QString &to, const QString &own,
                  int offset)
{
    return Run(rs, QStringLiteral("select id,name,first_date,address,phone,mobile from patient where %1 and %2 and %3 "
                                  "order by first_date")
                           .arg(Equals("first_doctor", doctor), Between("first_date", from, to), own)
                       + Limit(offset));
}

int ByLastDate(IDbRecordset *rs, bool before, const QString &date, const QString &own, int offset)
{
    return Run(rs, QStringLiteral("select id,name,last_date,address,phone,mobile,last_doctor from patient where "
                                  "last_date%1%2 and %3 order by last_date")
                           .arg(before ? QStringLiteral("<=") : QStringLiteral(">="), SqlQuote(date), own)
                       + Limit(offset));
}

int BornOn(IDbRecordset *rs, int month, int day, const QString &own)
{
    const QString pattern = QStringLiteral("____") + TwoDigits(month) + TwoDigits(day);
    return Run(rs, QStringLiteral("select id,name,birthdaydate,address,phone,mobile,first_doctor from patient where "
                                  "birthdaydate like %1 and %2")
                       .arg(SqlQuote(pattern), own));
}

int BornBetween(IDbRecordset *rs, const QString &start, const QString &end, const QString &own)
{
    const QString day = QStringLiteral("RIGHT(birthdaydate, 4)");
    const QString range = start <= end
        ? QStringLiteral("%1 between %2 and %3").arg(day, SqlQuote(start), SqlQuote(end))
        : QStringLiteral("(%1 >= %2 or %1 <= %3)").arg(day, SqlQuote(start), SqlQuote(end));
    return Run(rs, QStringLiteral("select id,name,birthdaydate,address,phone,mobile,first_doctor from patient where "
                                  "%1 and %2")
                       .arg(range, own));
}

int ByAimAndState(IDbRecordset *rs, const QString &from, const QString &to, int state, const QString &doctor,
                  const QString &category, const QString &own, int offset)
{
    const QString stateCondition = state < 0 ? QStringLiteral("(1=1)") : QStringLiteral("(state=%1)").arg(state);
    return Run(rs, QStringLiteral("select id,name,aim,state,first_date,first_doctor,address,phone,mobile from patient "
                                  "where %1 and %2 and (%3) and (%4) and %5 order by first_date")
                           .arg(Between("first_date", from, to), stateCondition, Equals("first_doctor", doctor),
                                Equals("sort", category), own)
                       + Limit(offset));
}

int Registrations(IDbRecordset *rs, const QString &doctor, const QString &aim, const QString &from, const QString &to,
                  const QString &own, int offset)
{
    const QString aimCondition = aim.isEmpty() ? QStringLiteral("(1=1)") : QStringLiteral("(%1)").arg(Contains("aim", aim));
    const QString ownCondition = own == QLatin1String("1=1")
        ? own
        : QStringLiteral("patient in (select id from patient where %1)").arg(own);
    return Run(rs, QStringLiteral("select * from patlog where %1 and %2 and %3 and %4 and type=0 order by start_patient")
                           .arg(Equals("doctor", doctor), aimCondition, Between("start_patient", from, to + u'}'),
                                ownCondition)
                       + Limit(offset));
}

} // namespace PatientSearchQueries
