#include "newpatientqueries.h"

#include "sqlquote.h"

namespace NewPatientQueries {

QString NewPatients(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select * from patient where section='' and %1 and %2 order by howKnow desc, start_patient, id")
        .arg(dateCondition, doctorCondition);
}

QString VisitCounts(const QStringList &patientIds)
{
    return QStringLiteral("select patient, count(*) as sum from patlog where patient IN (%1) and section=''"
                          " group by patient")
        .arg(SqlQuoteList(patientIds));
}

QString Receivables(const QStringList &patientIds)
{
    return QStringLiteral("select Client, sum(fee_need) as sum from receipt where iscancel = 0 and section=''"
                          " and Client IN (%1) group by Client")
        .arg(SqlQuoteList(patientIds));
}

QString FirstVisits(const QString &dateCondition, const QString &doctorCondition)
{
    return QStringLiteral("select * from patlog where bOrigin = 1 and %1 and %2 order by start_patient, id")
        .arg(dateCondition, doctorCondition);
}

QString PaidDays(const QString &dateCondition, const QString &serverCondition)
{
    return QStringLiteral("select Client, date from receipt where iscancel = 0 and %1 and %2 group by Client, date")
        .arg(dateCondition, serverCondition);
}

} // namespace NewPatientQueries
