#include "newpatientqueries.h"


namespace NewPatientQueries {

// Each patient's history through the keys on (patient, section) and (Client, ...)
// in one pass: a year of a chain has tens of thousands of new patients, which
// grouping a join of them would gather in a temporary table.
QString NewPatients(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select p.id,p.howKnow,p.start_patient,p.name,p.sex,p.first_doctor,"
                          "(select count(*) from patlog l where l.patient=p.id and l.section='') as visits,"
                          "(select sum(r.fee_need) from receipt r where r.Client=p.id and r.iscancel = 0 and "
                          "r.section='') as amount from patient p where p.section='' and %1 and %2")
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
