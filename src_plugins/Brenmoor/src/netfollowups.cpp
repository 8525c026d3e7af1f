/*
 * Reacts to network records about patients, registrations, receipts and treatments. OnNetReceived
 * brings each record to the thread this object lives on, and Handle then does the work there.
 * Records flagged as local echo first update the patient or patlog table, and successful updates
 * may be announced to the network in turn. The record then goes on to the open windows, so these
 * are told after the database has changed. Payloads are fixed-width text slots, read with Slot and
 * written with PutSlot.
 */
#include "netfollowups.h"

#include "ckvbasicinfoform.h"
#include "cworkspace.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientmodule.h"
#include "patientservices.h"
#include "registrationactions.h"

#include "bus.h"
#include "sqlquote.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Reader and writer share these offsets: AnnounceRegistration fills the four id slots that
// RegistrationChanged reads back, so a changed width or order has to be changed on both sides.
constexpr uint32_t kIdWidth = NET_ID_FIELD_SIZE;
constexpr uint32_t kEventTimeOffset = 4 * kIdWidth;
// Holds a start time such as yyyy-MM-dd HH:mm:ss, 19 characters, plus its NUL.
constexpr uint32_t kEventTimeWidth = 20;
constexpr uint32_t kEventAimOffset = kEventTimeOffset + kEventTimeWidth;
constexpr uint32_t kEventSize = 256;
constexpr uint32_t kReceiptTypeOffset = 3 * kIdWidth;
constexpr uint32_t kReceiptPaidOffset = kReceiptTypeOffset + 4;
// The two marks are separate bits, and ReceiptSaved picks one of them for each receipt.
constexpr int kMarkCharged = 2;
constexpr int kMarkPaid = 4;

// A NUL-terminated text of a fixed slot (width 0: to the end), never read past len.
QString Slot(const NET_RECORD &record, uint32_t offset, uint32_t width = 0)
{
    // A missing payload or a slot beyond the end reads as empty text, so short records need no
    // check by the callers.
    if (!record.data || offset >= record.len)
        return {};
    const char *text = static_cast<const char *>(record.data) + offset;
    // The slot is clipped to what the record holds: with len 100, offset 96 and width 20 only 4
    // bytes are searched for the NUL.
    const uint32_t room = width ? std::min(width, record.len - offset) : record.len - offset;
    return QString::fromUtf8(text, qsizetype(strnlen(text, room)));
}

// Writes text NUL-padded into a slot of width bytes, cut at a character boundary.
// Returns the bytes written.
uint32_t PutSlot(char *data, uint32_t offset, uint32_t width, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // One byte stays free for the NUL, so width must be at least 1. The padding itself is not
    // written here: it comes from the zeroed buffers of the callers.
    qsizetype n = std::min<qsizetype>(bytes.size(), width - 1);
    // A UTF-8 continuation byte at the cut means a character would be split. Three Chinese
    // characters take 9 bytes; with width 8 the cut starts at 7, moves back to 6 and keeps two
    // whole characters.
    while (n > 0 && n < bytes.size() && (uchar(bytes[n]) & 0xC0) == 0x80)
        --n;
    memcpy(data + offset, bytes.constData(), size_t(n));
    return uint32_t(n);
}

// Wraps the payload in a record on the stack and sends it by address, so both are valid only while
// BusSend runs.
void Announce(uint16_t code, const char *data, uint32_t len)
{
    NET_RECORD record{code, data, len};
    BusSend(PM_NET_SEND, reinterpret_cast<intptr_t>(&record), 0);
}

// Copies the fields out of the recordset's current row. The copy has to be made before the same
// recordset runs an update or is released, because the announcement needs the values afterwards.
struct PatlogRow {
    QString id, doctor, patient, favorit, startPatient, startDoctor, aim;

    explicit PatlogRow(IDbRecordset *rs)
        : id(QString::fromUtf8(rs->GetField("id")))
        , doctor(QString::fromUtf8(rs->GetField("doctor")))
        , patient(QString::fromUtf8(rs->GetField("patient")))
        , favorit(QString::fromUtf8(rs->GetField("favorit")))
        , startPatient(QString::fromUtf8(rs->GetField("start_patient")))
        , startDoctor(QString::fromUtf8(rs->GetField("start_doctor")))
        , aim(QString::fromUtf8(rs->GetField("aim")))
    {
    }
};

// The doctor is a separate argument because TreatmentFinished may just have assigned one that the
// row, read before the update, does not hold.
void AnnounceRegistration(const PatlogRow &row, const QString &doctor)
{
    char data[kEventSize] = {};
    PutSlot(data, 0, kIdWidth, row.id);
    PutSlot(data, kIdWidth, kIdWidth, doctor);
    PutSlot(data, 2 * kIdWidth, kIdWidth, row.patient);
    PutSlot(data, 3 * kIdWidth, kIdWidth, row.favorit);
    PutSlot(data, kEventTimeOffset, kEventTimeWidth, row.startPatient);
    const uint32_t aim = PutSlot(data, kEventAimOffset, kEventSize - kEventAimOffset, row.aim);
    // The length ends with the last byte of the aim and leaves out its NUL; Slot copes with that
    // because it stops at the record's length.
    Announce(NET_PATIENT_REGISTRATION_CHANGED, data, kEventAimOffset + aim);
}

void AnnounceFirstVisit(const QString &patient, const QString &doctor, const QString &date)
{
    char data[2 * kIdWidth + 16] = {};
    PutSlot(data, 0, kIdWidth, patient);
    PutSlot(data, kIdWidth, kIdWidth, doctor);
    const uint32_t len = PutSlot(data, 2 * kIdWidth, 16, date);
    Announce(NET_PATIENT_FIRST_VISIT_CHANGED, data, 2 * kIdWidth + len);
}

// The day's registrations of a patient, latest first; the "}" sorts after
// every time of that day.
bool QueryDayRegistrations(IDbRecordset *rs, const QString &patient, const QString &day)
{
    // Both bounds are compared as text, so day must have the same yyyy-MM-dd form as the start of
    // start_patient. Callers use the first row directly after a true result, which makes the
    // descending order part of the contract.
    const QString sql = QStringLiteral("select * from patlog where patient=%1 and start_patient>=%2 and "
                                       "start_patient<=%3 and type=0 order by start_patient desc")
                            .arg(SqlQuote(patient), SqlQuote(day), SqlQuote(day + u'}'));
    return rs->Query(sql.toUtf8().constData()) > 0;
}

bool Execute(IDbRecordset *rs, const QString &sql)
{
    return rs->Execute(sql.toUtf8().constData());
}

// Name, phones and date come from CurrentPatient and not from the id passed in, so
// RegistrationChanged calls this after PatchCurrentPatient.
void WriteLog(const QString &patient)
{
    // Both byte arrays are named variables because the log record holds bare pointers into them
    // until BusSend returns.
    const QByteArray id = patient.toUtf8();
    const QByteArray note = QStringLiteral("姓名：%1，电话：%2,手机：%3,初诊日期：%4")
                                .arg(CurrentPatient.GetName(), CurrentPatient.GetPhone(), CurrentPatient.GetMobile(),
                                     CurrentPatient.GetLastDate())
                                .toUtf8();
    LOG_RECORD log{"修改", "患者", id.constData(), note.constData(), NET_PATIENT_CHANGED};
    BusSend(PM_LOG_WRITE, reinterpret_cast<intptr_t>(&log), 0);
}

// A record and its payload, kept while it waits for the user-interface thread.
struct RecordCopy {
    uint32_t flags;
    QByteArray data;
    // Keeps a null payload apart from an empty one: constData() of an empty QByteArray is not
    // null.
    bool hasData;
};

} // namespace

CNetFollowUps::CNetFollowUps(CPatientModule *module)
    : m_module(module)
{
    // Queued calls run on the thread that owns the object. If the module is built on another
    // thread, the object is moved so that Handle still runs on the application's thread, where the
    // windows are.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

void CNetFollowUps::OnNetReceived(const NET_RECORD *record, bool localEcho)
{
    if (!record)
        return;
    // Already on the owning thread, the record is handled at once and without a copy.
    if (QThread::currentThread() == thread()) {
        Handle(*record, localEcho);
        return;
    }
    // Queued, not blocking: the user-interface thread may itself be waiting
    // on the thread that delivers this record. Events still queued when the
    // module goes are dropped with this object.
    auto copy = std::make_shared<RecordCopy>(RecordCopy{
        record->flags, record->data ? QByteArray(static_cast<const char *>(record->data), record->len) : QByteArray(),
        record->data != nullptr});
    QMetaObject::invokeMethod(
        this,
        [this, copy, localEcho] {
            // The rebuilt record points into the shared copy, which the lambda keeps alive until
            // Handle has returned.
            const NET_RECORD local{copy->flags, copy->hasData ? copy->data.constData() : nullptr,
                                   uint32_t(copy->data.size())};
            Handle(local, localEcho);
        },
        Qt::QueuedConnection);
}

void CNetFollowUps::Handle(const NET_RECORD &record, bool localEcho)
{
    // Only local echoes cause database work; other records go straight to the windows.
    if (localEcho) {
        switch (NetEventCode(record.flags)) {
        case NET_PATIENT_REGISTRATION_CHANGED:
            // False comes back only when there is no recordset, and then the windows are not told
            // either. A failed update returns true, so the record is still passed on.
            if (!RegistrationChanged(record))
                return;
            break;
        case NET_CHARGE_RECEIPT_ADDED:
        case NET_CHARGE_RECEIPT_CHANGED:
            ReceiptSaved(record);
            break;
        case NET_TREAT_FINISHED:
            TreatmentFinished(record);
            break;
        default:
            break;
        }
    }
    PassToWindows(record, localEcho);
}

// The patient's visit fields follow the registration; a first visit also
// sets the first-visit fields and is announced.
bool CNetFollowUps::RegistrationChanged(const NET_RECORD &record)
{
    IDbRecordset *rs = GetRecordset();
    if (!rs)
        return false;
    const QString registration = Slot(record, 0, kIdWidth);
    const QString doctor = Slot(record, kIdWidth, kIdWidth);
    const QString patient = Slot(record, 2 * kIdWidth, kIdWidth);
    const QString favorit = Slot(record, 3 * kIdWidth, kIdWidth);
    if (patient.isEmpty()) {
        // Each way out has to release the recordset by hand. Without a patient there is no row to
        // update, but the record still goes to the windows.
        rs->Release();
        return true;
    }
    // The patient table gets its dates as yyyyMMdd, while the patlog times are written with
    // dashes.
    const QString today = HostNow().toString(QStringLiteral("yyyyMMdd"));
    bool firstVisit = false;
    int feeType = 0;
    // If the registration is not found, the visit counts as a repeat visit with fee type 0.
    if (rs->Query(QStringLiteral("select bOrigin, feeType from patlog where id=%1")
                      .arg(SqlQuote(registration))
                      .toUtf8()
                      .constData()) > 0) {
        firstVisit = QByteArray(rs->GetField("bOrigin")).toInt() != 0;
        feeType = QByteArray(rs->GetField("feeType")).toInt();
    }
    // Each fragment has its placeholders filled before it is appended, which is why both can start
    // at %1.
    QString sql = QStringLiteral("update patient set ");
    if (firstVisit)
        sql += QStringLiteral("first_doctor=%1,first_date=%2,").arg(SqlQuote(doctor), SqlQuote(today));
    sql += QStringLiteral("last_doctor=%1,last_date=%2,favorit=%3, feeType=%4 where id=%5")
               .arg(SqlQuote(doctor), SqlQuote(today), SqlQuote(favorit))
               .arg(feeType)
               .arg(SqlQuote(patient));
    const bool updated = Execute(rs, sql);
    rs->Release();
    if (!updated)
        return true;
    // Patching comes before the announcement and the log entry, as WriteLog reads the patched
    // global.
    PatchCurrentPatient(patient, doctor, favorit, today, firstVisit);
    if (firstVisit)
        AnnounceFirstVisit(patient, doctor, today);
    WriteLog(patient);
    return true;
}

void CNetFollowUps::PatchCurrentPatient(const QString &patient, const QString &doctor, const QString &favorit,
                                        const QString &today, bool firstVisit)
{
    // A different patient is selected through the workspace, which WorkSpace() creates if there is
    // none yet; only the patient already current is patched field by field.
    if (patient != CurrentPatient.GetId()) {
        m_module->WorkSpace()->SelectPatient(patient.toUtf8().constData(), 99);
        return;
    }
    CurrentPatient.SetLastDoctor(doctor);
    CurrentPatient.SetLastDate(today);
    CurrentPatient.SetFavorit(favorit);
    if (firstVisit) {
        CurrentPatient.SetFirstDoctor(doctor);
        CurrentPatient.SetFirstDate(today);
    }
}

// Marks today's registration of the receipt's doctor (or one no doctor took
// yet) as charged or paid. The other bits of the state, such as a referral
// mark, are kept.
void CNetFollowUps::ReceiptSaved(const NET_RECORD &record)
{
    // Only receipts whose type slot holds "0" touch a registration.
    if (Slot(record, kReceiptTypeOffset, 4) != QLatin1String("0"))
        return;
    const QString patient = Slot(record, kIdWidth, kIdWidth);
    const QString doctor = Slot(record, 2 * kIdWidth, kIdWidth);
    const int mark = Slot(record, kReceiptPaidOffset, 2) == QLatin1String("1") ? kMarkPaid : kMarkCharged;
    IDbRecordset *rs = GetRecordset();
    if (!rs)
        return;
    if (!QueryDayRegistrations(rs, patient, HostNow().toString(QStringLiteral("yyyy-MM-dd")))) {
        rs->Release();
        return;
    }
    // Rows come latest first and the loop ends at the first match, so at most one registration is
    // marked. With rows for doctor B, for no doctor and for doctor A, a receipt of A marks the
    // second.
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString rowDoctor = QString::fromUtf8(rs->GetField("doctor"));
        if (!rowDoctor.isEmpty() && rowDoctor != doctor)
            continue;
        const PatlogRow row(rs);
        const bool updated =
            Execute(rs, ChargeMarkStatement(row.id, mark));
        rs->Release();
        // Sent only after a successful update, with the doctor as stored, which may be empty.
        if (updated)
            AnnounceRegistration(row, row.doctor);
        return;
    }
    rs->Release();
}

// Closes the latest registration of the treatment's day; one that no doctor
// accepted is taken as accepted by the treating doctor at registration time.
void CNetFollowUps::TreatmentFinished(const NET_RECORD &record)
{
    // The day arrives as yyyyMMdd and is converted to the dashed form that patlog uses; text that
    // is no valid date ends the work here.
    const QDate day = QDate::fromString(Slot(record, 2 * kIdWidth, 8), QStringLiteral("yyyyMMdd"));
    if (!day.isValid())
        return;
    IDbRecordset *rs = GetRecordset();
    if (!rs)
        return;
    if (!QueryDayRegistrations(rs, Slot(record, 0, kIdWidth), day.toString(QStringLiteral("yyyy-MM-dd")))) {
        rs->Release();
        return;
    }
    // The query's order makes the current row the latest registration of that day.
    const PatlogRow row(rs);
    const bool accepted = !row.startDoctor.isEmpty();
    const QString start = accepted ? row.startDoctor : row.startPatient;
    const QString doctor = accepted ? row.doctor : Slot(record, kIdWidth, kIdWidth);
    const QDateTime now = HostNow();
    const QDateTime started = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // From 09:00:00 to 09:45:30 are 2730 seconds, stored as 45.5 minutes. A start time that cannot
    // be parsed gives 0.0.
    const double minutes = started.isValid() ? started.secsTo(now) / 60.0 : 0.0;
    const QString end = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString cure = QString::number(minutes, 'f', 1);
    QString sql;
    // An accepted registration keeps its doctor and start time; otherwise both are filled in by
    // the same statement that closes it.
    if (accepted)
        sql = QStringLiteral("update patlog set end_doctor=%1,time_cure=%2 where id=%3")
                  .arg(SqlQuote(end), cure, SqlQuote(row.id));
    else
        sql = QStringLiteral("update patlog set start_doctor=%1, doctor=%2, end_doctor=%3,time_cure=%4 where id=%5")
                  .arg(SqlQuote(start), SqlQuote(doctor), SqlQuote(end), cure, SqlQuote(row.id));
    const bool updated = Execute(rs, sql);
    rs->Release();
    if (updated)
        AnnounceRegistration(row, doctor);
}

void CNetFollowUps::PassToWindows(const NET_RECORD &record, bool localEcho)
{
    // Asks for the existing workspace because WorkSpace() would create one merely to deliver a
    // record.
    if (CWorkSpace *workSpace = m_module->ExistingWorkSpace())
        workSpace->OnNetRecord(&record, localEcho);
    if (CKvBasicInfoForm *form = CPatientServices::BasicInfoForm())
        form->OnNetRecord(&record, localEcho);
}
