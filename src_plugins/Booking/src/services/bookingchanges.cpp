// Deleting appointments and marking arrivals; see bookingchanges.h.
#include "bookingchanges.h"

#include "bookingitemcache.h"
#include "bookingbus.h"
#include "bookingsms.h"
#include "logline.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "workername.h"
#include "hostnow.h"

#include <QDateTime>

#include <vector>

namespace BookingChanges {

namespace {

// Room for 33 bytes of id and at least one NUL, as AppointmentRecord writes it.
constexpr int kIdField = 34;
// Two fields of 34 bytes come first, so this one covers bytes 68 to 101.
constexpr int kPatientOffset = 68; // third field of the registration record

// The record only points at the bytes of data, which the caller keeps alive until the send
// returns.
void Broadcast(PFN_BUS_SEND busSend, uint16_t code, const QByteArray &data)
{
    NET_RECORD record{code, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

// A NUL-padded id field of a record, never read past the record's length.
QString IdField(const NET_RECORD &record, int offset)
{
    if (!record.data || record.len <= uint32_t(offset))
        return QString();
    // A short record gives a short field: with 80 bytes and offset 68, the 12 bytes left are taken
    // instead of 34.
    const QByteArray field(static_cast<const char *>(record.data) + offset, qMin<int>(kIdField, int(record.len) - offset));
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

} // namespace

void Announce(PFN_BUS_SEND busSend, uint16_t code, const QString &id, const QString &begin)
{
    Broadcast(busSend, code, AppointmentRecord(id, begin));
}

// announce is filled only once the transaction has succeeded, so the caller never broadcasts a
// deletion that was rolled back. The broadcast itself is left to AnnounceDeleted.
bool DeletePatientBookings(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                           QList<QByteArray> &announce)
{
    announce.clear();
    QList<QByteArray> records;
    if (!InOneTransaction(busSend, [&](CRecordsetLease &recordset) {
            records.clear();
            // Locking in id order makes transactions that do the same wait for each other instead
            // of deadlocking over the same rows.
            const int found = recordset.Query(
                QStringLiteral("select id,name,doctor,begin,section from booking where patient=%1 order by id for update").arg(SqlQuote(patientId)));
            // The rows are collected first and deleted after the loop, because the deletes run on
            // the same recordset the loop is reading.
            QList<LoggedRowDelete> deletes;
            for (int i = 0; i < found; ++i, recordset->MoveNext()) {
                // Without the name handed over, the booking keeps the one it was made for.
                const QString note = QStringLiteral("患者：%1 时间：%2,医生：%3, 删除患者时被关联删除")
                                         .arg(patientName.isEmpty() ? recordset.Field("name") : patientName, recordset.Field("begin"),
                                              GetWorkerName(busSend, recordset.Field("doctor")));
                // Each row with its log line, which the head office's copy is made from.
                deletes.append({recordset.Field("id"), note, -1, recordset.Field("section").toUtf8()});
                records.append(AppointmentRecord(recordset.Field("id"), recordset.Field("begin")));
            }
            // A failed query skips the loop, and the negative count then ends the transaction as
            // failed.
            return found >= 0 && DeleteRowsWithLines(busSend, recordset.Get(), "booking", "预约", NET_BOOKING_DELETED, deletes);
        }))
        return false;
    announce = records;
    return true;
}

void AnnounceDeleted(PFN_BUS_SEND busSend, const QList<QByteArray> &records)
{
    for (const QByteArray &record : records)
        Broadcast(busSend, NET_BOOKING_DELETED, record);
}

namespace {

DeletedBooking ReadRow(CRecordsetLease &recordset)
{
    // The values are matched by position, so their order must follow the members of
    // DeletedBooking; the three names stay empty for the caller to fill. Each query read through
    // here has to select these seven columns.
    return {recordset.Field("patient"), recordset.Field("name"), recordset.Field("doctor"), recordset.Field("begin"),
            recordset.Field("aim"), recordset.Field("mobile"), recordset.Field("section"), QString(), QString(), QString()};
}

// The row as locked, named with what was asked for the row as read before:
// a doctor or items changed at another desk since are logged by their ids.
DeletedBooking NamedLike(DeletedBooking locked, const DeletedBooking &asked)
{
    // The name stored in the row wins. Otherwise the name asked earlier is used, but only if the
    // row still belongs to the same patient; a changed patient leaves it blank, since no name is
    // asked for while the row is locked.
    locked.patientName = !locked.name.isEmpty()         ? locked.name
                         : locked.patient == asked.patient ? asked.patientName
                                                         : QString();
    // If the row was read with doctor A and another desk has since made it B, the log shows the id
    // B, not A's name.
    locked.doctorName = locked.doctor == asked.doctor ? asked.doctorName : locked.doctor;
    locked.aimNames = locked.aim == asked.aim ? asked.aimNames : locked.aim;
    return locked;
}

// The row is read locked and deleted with its log line in one transaction:
// of two desks deleting it at once, one deletes and the other finds it gone.
// A second run after a deadlock names the row from what was asked again.
BookingStore::Result DeleteLocked(PFN_BUS_SEND busSend, CRecordsetLease &recordset, const QString &id, DeletedBooking &row)
{
    using Result = BookingStore::Result;
    DeletedBooking locked;
    const Result result = CTransactionGuard::RunFor<Result>(recordset.Get(), Result::Done, Result::Failed, [&] {
        const int found = recordset.Query(
            QStringLiteral("select patient,name,doctor,begin,aim,mobile,section from booking where id=%1 for update").arg(SqlQuote(id)));
        // A negative count is a database error, while zero means another desk has already removed
        // the row.
        if (found <= 0)
            return found < 0 ? Result::Failed : Result::ChangedElsewhere;
        locked = NamedLike(ReadRow(recordset), row);
        if (!recordset.Execute(QStringLiteral("delete from booking where id=%1").arg(SqlQuote(id))))
            return Result::Failed;
        // Checked before the log line is written, so only the call that really removed the row
        // leaves one.
        if (recordset->GetAffectedRows() != 1)
            return Result::ChangedElsewhere;
        const QString note = QStringLiteral("患者：%1, 医生：%2,预约时间：%3,事项：%4")
                                 .arg(locked.patientName, locked.doctorName, locked.begin, locked.aimNames);
        return locked.patient.isEmpty()   // no patient: nothing to log
                       || WriteLogLine(busSend, recordset.Get(), "删除", "预约", id, note, NET_BOOKING_DELETED,
                                       locked.section.toUtf8().constData())
                   ? Result::Done
                   : Result::Failed;
    });
    // row is overwritten only after success: a repeated run still needs the names asked for in it,
    // and after a failure the caller keeps what it had.
    if (result == Result::Done)
        row = locked;
    return result;
}

} // namespace

// Reads without a lock, so the row may change before it is deleted; DeleteLocked reads it again
// for that reason. No connection, a failed query and a missing row all give an empty
// DeletedBooking, and DeleteStored then finds out which result applies.
DeletedBooking ReadForDeletion(PFN_BUS_SEND busSend, CBookingItemCache &items, const QString &id)
{
    CRecordsetLease recordset(busSend);
    if (!recordset
        || recordset.Query(QStringLiteral("select patient,name,doctor,begin,aim,mobile,section from booking where id=%1").arg(SqlQuote(id))) <= 0)
        return DeletedBooking();
    DeletedBooking row = ReadRow(recordset);
    row.patientName = row.name;
    // Only a booking without a stored name and with an id longer than 10 characters is looked up;
    // the "0" of a temporary patient is not.
    if (row.patientName.isEmpty() && row.patient.size() > 10)
        row.patientName = AskText<PM_PATIENT_GET_NAME>(busSend, row.patient);
    row.doctorName = GetWorkerName(busSend, row.doctor);
    row.aimNames = items.Names(row.aim);
    return row;
}

BookingStore::Result DeleteStored(PFN_BUS_SEND busSend, const QString &id, DeletedBooking &row)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return BookingStore::Result::NoConnection;
    return DeleteLocked(busSend, recordset, id, row);
}

// To be called only after DeleteStored answered Done, with the row it filled in. Other windows
// hear of every deletion, the text message needs a patient.
void TellDeleted(PFN_BUS_SEND busSend, const QString &id, const DeletedBooking &row)
{
    Broadcast(busSend, NET_BOOKING_DELETED, AppointmentRecord(id, row.begin));
    if (row.patient.isEmpty())
        return; // nobody to tell
    BookingSms::NotifyDeleted(busSend, {row.patient, row.patientName, row.doctor, row.begin, row.mobile});
}

BookingStore::Result DeleteBooking(PFN_BUS_SEND busSend, CBookingItemCache &items, const QString &id)
{
    DeletedBooking row = ReadForDeletion(busSend, items, id);
    // row comes back as it was when locked, so TellDeleted reports the begin really deleted, even
    // if it was moved after the first read.
    const BookingStore::Result deleted = DeleteStored(busSend, id, row);
    if (deleted == BookingStore::Result::Done)
        TellDeleted(busSend, id, row);
    return deleted;
}

QByteArray AppointmentRecord(const QString &id, const QString &begin)
{
    // Cut to 33 bytes so that a NUL always ends the field. An id of 2 bytes is padded to 34, and a
    // begin of 19 bytes then makes a record of 53.
    QByteArray data = id.toUtf8().left(kIdField - 1);
    data.resize(kIdField, '\0');
    data += begin.toUtf8();
    return data; // QByteArray keeps a NUL after its bytes
}

QString AppointmentId(const NET_RECORD &record)
{
    return IdField(record, 0);
}

bool DeleteBookings(PFN_BUS_SEND busSend, CBookingItemCache &items, const char *id)
{
    // Every result but Done becomes false, so a caller that must tell a vanished row from a failed
    // database uses DeleteBooking.
    return id && DeleteBooking(busSend, items, QString::fromUtf8(id)) == BookingStore::Result::Done;
}

bool MarkArrived(PFN_BUS_SEND busSend, const NET_RECORD &record)
{
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return false;
    // A record too short to reach this field gives an empty id, and there is nothing to mark.
    const QString patient = IdField(record, kPatientOffset);
    if (patient.isEmpty())
        return true;
    const QDateTime now = HostNow(busSend);
    const QString today = SqlQuote(now.toString(QStringLiteral("yyyy-MM-dd")));
    QString chainMode;
    BusSend<PM_SETTING_GET>(busSend, "IsChainMode", &chainMode);
    // Any value but "1", including a text left empty because nothing answered, takes the short
    // way: one update for all of the patient's rows today, without log lines.
    if (chainMode != QLatin1String("1")) {
        recordset.Execute(QStringLiteral("update booking set missed=0 where patient=%1 and date=%2").arg(SqlQuote(patient), today));
        return true;
    }
    // Chain mode: every change reaches the head office through the log.
    QStringList ids;
    // Only rows still marked missed are picked, so no log line is made for an appointment that
    // does not change. The ids are collected first because the updates reuse this recordset.
    if (recordset.Query(QStringLiteral("select id from booking where missed=1 and patient=%1 and date=%2").arg(SqlQuote(patient), today)) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            ids << recordset.Field("id");
    }
    for (const QString &id : std::as_const(ids)) {
        // Each appointment has a transaction of its own with its log line, so one that fails does
        // not undo the others.
        CTransactionGuard::RunAll(recordset.Get(), {QStringLiteral("update booking set missed=0 where id=%1").arg(SqlQuote(id))}, [&] {
            return WriteLogLine(busSend, recordset.Get(), "修改", "预约", id, QStringLiteral("因失约状态变化而生成日志以更新总部记录"),
                                NET_BOOKING_CHANGED);
        });
    }
    return true;
}

} // namespace BookingChanges
