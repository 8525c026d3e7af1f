/*
 * Gathers doctor ids from visits and receipts with one statement and copies them out of a leased
 * recordset; without a recordset the list is empty.
 */
#include "reportdoctors.h"

#include "recordsetlease.h"
#include "reportconditions.h"

namespace ReportDoctors {

QStringList Seen(PFN_BUS_SEND busSend, const QDate &begin, const QDate &end)
{
    QStringList ids;
    CRecordsetLease rs(busSend);
    if (!rs)
        return ids;
    // UNION also drops an id found in both tables. The two date columns are compared as text in
    // different forms, hence format 2 for visits and 1 for receipts.
    const int found = rs.Query(QStringLiteral("SELECT DISTINCT doctor AS id FROM patlog WHERE doctor<>'' AND %1 "
                                              "UNION SELECT DISTINCT Server AS id FROM receipt WHERE Server<>'' AND %2")
                                   .arg(ReportConditions::DateRange(QStringLiteral("start_patient"), begin, end, 2),
                                        ReportConditions::DateRange(QStringLiteral("date"), begin, end, 1)));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        ids.append(rs.Field("id"));
    return ids;
}

} // namespace ReportDoctors
