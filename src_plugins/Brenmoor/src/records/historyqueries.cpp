/*
 * Builds one select per history read, with the id quoted into the text, and runs it on the
 * recordset the caller passes in. A second read on the same recordset therefore replaces the rows
 * of the first.
 */
#include "historyqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace HistoryQueries {

int Registrations(IDbRecordset *rs, const QString &patient)
{
    // type=0 leaves out the patient's other patlog rows, such as the type 1 rows TakeOverTransfer
    // looks for.
    return Recordset::Query(rs, QStringLiteral("select * from patlog where patient=%1 and type=0 order by start_patient")
                                    .arg(SqlQuote(patient)));
}

int Bookings(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select * from booking where patient=%1 order by begin").arg(SqlQuote(patient)));
}

int Relatives(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select * from friends where ida=%1 or idb=%1").arg(SqlQuote(patient)));
}

int FirstExams(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select * from first_exam where patient=%1 order by date").arg(SqlQuote(patient)));
}

int FirstExam(IDbRecordset *rs, const QString &id)
{
    return Recordset::Query(rs, QStringLiteral("select * from first_exam where id=%1").arg(SqlQuote(id)));
}

} // namespace HistoryQueries
