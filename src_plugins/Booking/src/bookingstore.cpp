// One appointment row in and out; see bookingstore.h.
#include "bookingstore.h"

#include "bookingrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace BookingStore {

Result Load(PFN_BUS_SEND busSend, const QString &id, CBookingRecord &record)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    // A failed query and an unknown id both end here as Failed, with the record still untouched.
    if (rs.Query(QStringLiteral("select * from booking where id=%1").arg(SqlQuote(id))) <= 0)
        return Result::Failed;
    // The recordset is only lent to the record for the copy; the pointer is cleared because the
    // lease ends with this function.
    record.m_pRecordset = rs.Get();
    record.CopyRow();
    record.m_pRecordset = nullptr;
    return Result::Done;
}

Result Save(PFN_BUS_SEND busSend, CBookingRecord &record, bool isNew)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    record.m_pRecordset = rs.Get();
    // The result is kept so that the borrowed pointer is cleared on failure as well.
    const bool saved = isNew ? record.Insert() : record.Update();
    record.m_pRecordset = nullptr;
    return saved ? Result::Done : Result::Failed;
}

} // namespace BookingStore
