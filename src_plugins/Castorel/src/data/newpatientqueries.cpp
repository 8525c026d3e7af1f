#include "newpatientqueries.h"

#include "sqlquote.h"


namespace NewPatientQueries {

QString NewPatientKeys(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select p.id,p.howKnow,p.start_patient from patient p where p.section='' and %1 and %2")
        .arg(dateCondition, doctorCondition);
}

// Each patient's history through the keys on (patient, section) and (Client, ...)
// in one pass: a year of a chain has tens of thousands of new patients, which
// grouping a join of them would gather in a temporary table.
QString NewPatientsAmong(const QStringList &ids)
{
    QStringList quoted;
    quoted.reserve(ids.size());
    for (const QString &id : ids)
        quoted << SqlQuote(id);
    return QStringLiteral("select p.id,p.howKnow,p.start_patient,p.name,p.sex,p.first_doctor,p.str1 as number,p.mobile,"
                          "(select count(*) from patlog l where l.patient=p.id and l.section='') as visits,"
                          "(select sum(r.fee_need) from receipt r where r.Client=p.id and r.iscancel = 0 and "
                          "r.section='') as amount from patient p where p.section='' and p.id in (%1)")
        .arg(quoted.isEmpty() ? QStringLiteral("''") : quoted.join(QLatin1Char(',')));
}

namespace {

// Each visit looks for its day's receipt on the key by day and patient: visits
// read in time order look near each other. Left to itself the server may
// instead gather every valid receipt of all time for each statement (seconds
// for each page of a year).
QString UnpaidCondition(const QString &dateCondition, const QString &doctorCondition, const QString &serverCondition)
{
    return QStringLiteral("l.bOrigin = 1 and %1 and %2 and not exists (select 1 from receipt r force index (day_clients) where r.Client = "
                          "l.patient and r.date = replace(left(l.start_patient,10),'-','') and r.iscancel = 0 and %3)")
        .arg(dateCondition, doctorCondition, serverCondition);
}

} // namespace

QString UnpaidFirstVisits(const QString &dateCondition, const QString &doctorCondition, const QString &serverCondition,
                          const QString &afterStart, const QString &upTo)
{
    QString condition = UnpaidCondition(dateCondition, doctorCondition, serverCondition);
    if (!afterStart.isEmpty())
        condition += QStringLiteral(" and l.start_patient>%1").arg(SqlQuote(afterStart));
    if (!upTo.isEmpty())
        condition += QStringLiteral(" and l.start_patient<=%1").arg(SqlQuote(upTo));
    return QStringLiteral("select l.id as id, l.patient as patient, l.doctor as doctor, l.start_patient as start_patient,"
                          "p.id as known,p.name as patient_name,p.str1 as number,p.mobile as mobile from patlog l "
                          "left join patient p on p.id=l.patient and l.patient<>'' where %1 order by l.start_patient, l.id")
        .arg(condition);
}

// Found in the key's order (bOrigin, start_patient, ...), which a sort by
// time and id would make the server read to the range's end for every page.
QString UnpaidFirstVisitBound(const QString &dateCondition, const QString &doctorCondition,
                              const QString &serverCondition, const QString &afterStart, int limit)
{
    QString condition = UnpaidCondition(dateCondition, doctorCondition, serverCondition);
    if (!afterStart.isEmpty())
        condition += QStringLiteral(" and l.start_patient>%1").arg(SqlQuote(afterStart));
    return QStringLiteral("select max(t.start_patient) as bound from (select l.start_patient from patlog l where %1 "
                          "order by l.start_patient limit %2) t")
        .arg(condition, QString::number(limit));
}

QString UnpaidFirstVisitCount(const QString &dateCondition, const QString &doctorCondition, const QString &serverCondition)
{
    return QStringLiteral("select count(*) as n from patlog l where %1")
        .arg(UnpaidCondition(dateCondition, doctorCondition, serverCondition));
}

} // namespace NewPatientQueries
