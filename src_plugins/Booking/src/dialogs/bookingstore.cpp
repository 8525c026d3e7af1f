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

// A casual patient ("0", or none) has no row to look for. His row, then the
// doctors written, shared until the commit: a deletion or a replacement waits
// for this save or refuses it.
Result LockSubjects(CRecordsetLease &rs, CBookingRecord &record, const QStringList &doctors)
{
    const QString patient = record.GetPatient();
    if (patient.size() >= 2) {
        if (const auto refused = RefusalOf(LockPatientForSave(rs.Get(), patient), Result::PatientGone, Result::Failed))
            return *refused;
    }
    for (const QString &doctor : doctors) {
        if (const auto refused = RefusalOf(LockWorkerForSave(rs.Get(), doctor), Result::WorkerGone, Result::Failed))
            return *refused;
    }
    return Result::Done;
}

// The doctor when his column is written (a new row, or changed since the load).
QStringList WrittenDoctors(CBookingRecord &record)
{
    const QString doctor = record.GetDoctor();
    return doctor.size() > 1 && record.ChangedColumns().contains(QStringLiteral("doctor"), Qt::CaseInsensitive)
               ? QStringList{doctor}
               : QStringList{};
}

// The subjects locked, then write, in one transaction committed when both
// are done. A second run after a deadlock starts from the record as given,
// and a refused save leaves it so: nothing of it was stored.
Result WriteChecked(PFN_BUS_SEND busSend, CBookingRecord &record, const QStringList &doctors,
                    const std::function<Result(IDbRecordset *)> &write)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    QStringList inOrder = doctors;
    inOrder.sort();
    inOrder.removeDuplicates();
    return CTransactionGuard::RunForFrom<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        const Result checked = LockSubjects(rs, record, inOrder);
        return checked == Result::Done ? write(rs.Get()) : checked;
    }, record);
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

const char *GoneText(Result result)
{
    return result == Result::PatientGone ? kPatientGoneText : result == Result::WorkerGone ? kWorkerGoneText : nullptr;
}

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
    return WriteChecked(busSend, record, WrittenDoctors(record), [&](IDbRecordset *rs) {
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
    const Result result = WriteChecked(busSend, record, doctors, [&](IDbRecordset *rs) {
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
