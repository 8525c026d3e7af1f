// See smspatients.h.
#include "smspatients.h"

#include "mobilenumber.h"

#include "hostnow.h"
#include "recordsetlease.h"

namespace SmsPatients {

namespace {

constexpr int kChildYears = 14;

} // namespace

QString Salutation(const QString &sex, const QString &birthYear, const QString &birthDate, const QDateTime &now)
{
    // Whole days divided by 365, rounded down: 5474 days give 14 and still a child, 5475 give 15.
    // A date past the limit or unreadable goes on to the year.
    if (birthDate.size() == 8) {
        const QDate born = QDate::fromString(birthDate, QStringLiteral("yyyyMMdd"));
        if (born.isValid() && born.daysTo(now.date()) / 365 <= kChildYears)
            return QStringLiteral("小朋友");
    }
    if (!birthYear.isEmpty()) {
        // Counts the birth year as 1: in 2024, 2011 gives 14 and 2010 gives 15. A year that is no
        // number reads as 0 and fails the upper limit.
        const int age = now.date().year() - birthYear.toInt() + 1;
        if (age >= 1 && age <= kChildYears)
            return QStringLiteral("小朋友");
    }
    // An empty or unknown sex gets the male form.
    return sex == QStringLiteral("女") ? QStringLiteral("女士") : QStringLiteral("先生");
}

QList<Patient> ReadAll(PFN_BUS_SEND busSend)
{
    QList<Patient> patients;
    CRecordsetLease rs(busSend);
    if (!rs || rs->Query("select name,mobile,sex,birthday,birthdaydate from patient where bRefuse=0") <= 0)
        return patients;
    const QDateTime now = HostNow(busSend);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // A copy of the field, since the check may rewrite it into the normal form that is stored.
        QString mobile = rs.Field("mobile");
        if (!MobileNumber::Check(mobile, false))
            continue;
        patients.append({rs.Field("name"), mobile,
                         Salutation(rs.Field("sex"), rs.Field("birthday"), rs.Field("birthdaydate"), now)});
    }
    return patients;
}

} // namespace SmsPatients
