// One appointment row in and out; see bookingstore.h.
#include "bookingstore.h"

#include "bookingrecord.h"

#include "logline.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <functional>

namespace BookingStore {

namespace {

// A casual patient ("0", or none) has no row to look for.
Result CheckPatient(CRecordsetLease &rs, CBookingRecord &record)
{
    const QString patient = record.GetPatient();
    if (patient.size() < 2)
        return Result::Done;
    return RefusalOf(LockPatientForSave(rs.Get(), patient), Result::PatientGone, Result::Failed).value_or(Result::Done);
}

// The patient checked, then write, in one transaction committed when both
// are done. A second run after a deadlock starts from the record as given,
// and a refused save leaves it so: nothing of it was stored.
Result WriteChecked(PFN_BUS_SEND busSend, CBookingRecord &record, const std::function<Result(IDbRecordset *)> &write)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    const CBookingRecord given = record;
    const Result result = CTransactionGuard::RunFor<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        record = given;
        const Result checked = CheckPatient(rs, record);
        return checked == Result::Done ? write(rs.Get()) : checked;
    });
    if (result != Result::Done)
        record = given;
    return result;
}

Result WriteLines(PFN_BUS_SEND busSend, IDbRecordset *rs, const QString &id, const QList<LogLine> &lines)
{
    for (const LogLine &line : lines) {
        const QByteArray domain = line.domain.toUtf8();
        if (!WriteLogLine(busSend, rs, line.oper, "预约", id, line.note, line.token,
                          line.domain.isEmpty() ? nullptr : domain.constData()))
            return Result::Failed;
    }
    return Result::Done;
}

} // namespace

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

Result Save(PFN_BUS_SEND busSend, CBookingRecord &record, bool isNew, const QList<LogLine> &lines)
{
    return WriteChecked(busSend, record, [&](IDbRecordset *rs) {
        record.m_pRecordset = rs;
        const CTableRecord::WriteResult written = record.Write(isNew);
        record.m_pRecordset = nullptr;
        switch (written) {
        case CTableRecord::WriteResult::Done: return WriteLines(busSend, rs, record.GetId(), lines);
        case CTableRecord::WriteResult::ChangedElsewhere: return Result::ChangedElsewhere;
        case CTableRecord::WriteResult::Failed: break;
        }
        return Result::Failed;
    });
}

Result InsertForDoctors(PFN_BUS_SEND busSend, CBookingRecord &record, const QStringList &doctors, QStringList *ids)
{
    QStringList stored;
    const Result result = WriteChecked(busSend, record, [&](IDbRecordset *rs) {
        stored.clear();
        record.m_pRecordset = rs;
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
        return stored.size() == doctors.size() ? Result::Done : Result::Failed;
    });
    if (result == Result::Done)
        *ids = stored;
    return result;
}

} // namespace BookingStore
