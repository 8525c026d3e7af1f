// One appointment row in and out; see bookingstore.h.
#include "bookingstore.h"

#include "bookingrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace BookingStore {

Result Load(PFN_BUS_SEND busSend, const QString &id, CBookingRecord &record)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    if (rs.Query(QStringLiteral("select * from booking where id=%1").arg(SqlQuote(id))) <= 0)
        return Result::Failed;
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
    const CTableRecord::WriteResult written = record.Write(isNew);
    record.m_pRecordset = nullptr;
    switch (written) {
    case CTableRecord::WriteResult::Done:
        return Result::Done;
    case CTableRecord::WriteResult::ChangedElsewhere:
        return Result::ChangedElsewhere;
    case CTableRecord::WriteResult::Failed:
        break;
    }
    return Result::Failed;
}

Result InsertForDoctors(PFN_BUS_SEND busSend, CBookingRecord &record, const QStringList &doctors, QStringList *ids)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return Result::Failed;
    QStringList stored;
    record.m_pRecordset = rs.Get();
    for (const QString &doctor : doctors) {
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        record.SetId(id);
        record.SetDoctor(doctor);
        if (!record.Insert())
            break;
        stored << id;
    }
    record.m_pRecordset = nullptr;
    if (stored.size() != doctors.size() || (!stored.isEmpty() && !transaction.Commit()))
        return Result::Failed;
    *ids = stored;
    return Result::Done;
}

} // namespace BookingStore
