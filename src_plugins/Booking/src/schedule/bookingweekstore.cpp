// One week of appointments; see bookingweekstore.h.
#include "bookingweekstore.h"

#include "bookinglistdata.h"
#include "bookingrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace BookingWeekStore {

// An empty list can mean no connection, a failed query or no appointments; the caller cannot tell
// them apart.
QList<Row> LoadWeek(PFN_BUS_SEND busSend, const QString &first, const QString &last, const QString &patient,
                    const QString &doctor)
{
    QList<Row> rows;
    CRecordsetLease rs(busSend);
    if (!rs)
        return rows;
    // Keeps the SQL valid when neither a patient nor a doctor narrows the week. If both are given,
    // the doctor is ignored.
    QString condition = QStringLiteral("1=1");
    if (!patient.isEmpty())
        condition = QStringLiteral("patient=%1").arg(SqlQuote(patient));
    else if (!doctor.isEmpty())
        condition = QStringLiteral("doctor=%1").arg(SqlQuote(doctor));
    // One arg call with all three values: placeholders are replaced in a single pass, so a "%2"
    // inside a quoted value is not taken for one.
    const QString sql = QStringLiteral("select * from booking where date >=%1 and date <=%2 and %3 order by end")
                            .arg(SqlQuote(first), SqlQuote(last), condition);
    if (rs.Query(sql) <= 0)
        return rows;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // One record serves the whole loop and reads whichever row the recordset stands on.
    CBookingRecord record(rs.Get());
    for (; !rs->IsEOF(); rs->MoveNext()) {
        rows << Row{record.GetId(), record.GetPatient(), record.GetName(),
                    QDateTime::fromString(record.GetBegin(), format), QDateTime::fromString(record.GetEnd(), format),
                    record.GetMissed() == 0};
    }
    return rows;
}

bool MarkRegistered(PFN_BUS_SEND busSend, const QString &id, const QString &patient)
{
    // An appointment changed elsewhere meanwhile keeps what the other desk wrote.
    const BookingStore::Result stored = BookingListData::SetArrivedPatient(busSend, id, patient);
    // True therefore means that no retry is needed, not that this desk's patient is the one
    // stored.
    return stored == BookingStore::Result::Done || stored == BookingStore::Result::ChangedElsewhere;
}

} // namespace BookingWeekStore
