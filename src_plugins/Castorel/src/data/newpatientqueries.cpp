#include "newpatientqueries.h"


namespace NewPatientQueries {

QString NewPatients(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select id,howKnow,start_patient,name,sex,first_doctor from patient where section='' and %1 and %2")
        .arg(dateCondition, doctorCondition);
}

// The new patients are joined again rather than listed by id: a year of a
// chain has tens of thousands of them, too many for an IN list.
QString VisitCounts(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select l.patient as patient, count(*) as sum from patient p join patlog l on l.patient=p.id"
                          " where p.section='' and %1 and %2 and l.section='' group by l.patient")
        .arg(dateCondition, doctorCondition);
}

QString Receivables(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select r.Client as Client, sum(r.fee_need) as sum from patient p join receipt r on r.Client=p.id"
                          " where p.section='' and %1 and %2 and r.iscancel = 0 and r.section='' group by r.Client")
        .arg(dateCondition, doctorCondition);
}

QString FirstVisits(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select patient,doctor,start_patient from patlog where bOrigin = 1 and %1 and %2 order by start_patient, id")
        .arg(dateCondition, doctorCondition);
}

QString PaidDays(const QString &dateCondition, const QString &serverCondition)
{
    return QStringLiteral("select Client, date from receipt where iscancel = 0 and %1 and %2 group by Client, date")
        .arg(dateCondition, serverCondition);
}

} // namespace NewPatientQueries
