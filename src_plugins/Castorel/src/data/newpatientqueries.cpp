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

// Joined rather than a set of paid days: a year of a chain has a receipt of
// nearly every patient's day, few first visits go unpaid.
QString UnpaidFirstVisits(const QString &dateCondition, const QString &doctorCondition, const QString &serverCondition)
{
    return QStringLiteral("select l.patient as patient, l.doctor as doctor, l.start_patient as start_patient from patlog l "
                          "where l.bOrigin = 1 and %1 and %2 and not exists (select 1 from receipt r where r.Client = "
                          "l.patient and r.date = replace(left(l.start_patient,10),'-','') and r.iscancel = 0 and %3) "
                          "order by l.start_patient, l.id")
        .arg(dateCondition, doctorCondition, serverCondition);
}

} // namespace NewPatientQueries
