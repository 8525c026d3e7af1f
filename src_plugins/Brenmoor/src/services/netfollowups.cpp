/*
 * Turns workstation records into database updates, cache changes and window refreshes.
 * OnNetReceived brings a record to the thread this object lives in; Handle then runs the database
 * follow-ups, updates the patient cache, passes the record to the windows and refreshes the
 * counts, in that order. The follow-ups run only for the local echo, so a workstation that merely
 * hears of a change does not write it again. Each follow-up leases its own connection and
 * announces a change only after its update succeeded.
 */
#include "netfollowups.h"

#include "bufferfunctions.h"
#include "ckvbasicinfoform.h"
#include "cquicksearchwnd.h"
#include "cworkspace.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "netslots.h"
#include "patientmodule.h"
#include "patientservices.h"
#include "registrationactions.h"
#include "registrationevent.h"

#include "bus.h"
#include "sqlquote.h"
#include "waitgate.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include "recordsetlease.h"

namespace {

constexpr int kIdWidth = NET_ID_FIELD_SIZE;
// A receipt record holds three id slots, then the type in 4 bytes, then the paid flag. With slots
// of 40 bytes the type would start at 120 and the flag at 124.
constexpr int kReceiptTypeOffset = 3 * kIdWidth;
constexpr int kReceiptPaidOffset = kReceiptTypeOffset + 4;
constexpr int kMarkCharged = 2;
constexpr int kMarkPaid = 4;

// The fields are copied out because the update runs on the same recordset, and the announcement
// still needs them afterwards.
struct PatlogRow {
    QString id, doctor, patient, favorit, startPatient, startDoctor, aim;

    explicit PatlogRow(IDbRecordset *rs)
        : id(Field(rs, "id"))
        , doctor(Field(rs, "doctor"))
        , patient(Field(rs, "patient"))
        , favorit(Field(rs, "favorit"))
        , startPatient(Field(rs, "start_patient"))
        , startDoctor(Field(rs, "start_doctor"))
        , aim(Field(rs, "aim"))
    {
    }
};

// The doctor comes separately, since TreatmentFinished may just have stored another one than the
// row was read with.
void AnnounceRegistration(const PatlogRow &row, const QString &doctor)
{
    REGISTRATION_EVENT event;
    event.registration = row.id;
    event.doctor = doctor;
    event.patient = row.patient;
    event.favorit = row.favorit;
    event.time = row.startPatient;
    event.aim = row.aim;
    AnnounceRegistrationChanged(event);
}

// The day's registrations of a patient, latest first; the "}" sorts after
// every time of that day.
bool QueryDayRegistrations(IDbRecordset *rs, const QString &patient, const QString &day)
{
    const QString sql = QStringLiteral("select * from patlog where patient=%1 and start_patient>=%2 and "
                                       "start_patient<=%3 and type=0 order by start_patient desc")
                            .arg(SqlQuote(patient), SqlQuote(day), SqlQuote(day + u'}'));
    // On true the recordset stands on the latest row, and the callers read it without moving
    // first.
    return rs->Query(sql.toUtf8().constData()) > 0;
}

void WriteLog(const QString &patient)
{
    // The texts come from CurrentPatient and not from the id passed in, so RegistrationChanged
    // calls this after PatchCurrentPatient.
    const QString note = QStringLiteral("姓名：%1，电话：%2,手机：%3,初诊日期：%4")
                             .arg(CurrentPatient.GetName(), CurrentPatient.GetPhone(), CurrentPatient.GetMobile(),
                                  CurrentPatient.GetLastDate());
    WriteOperationLog("修改", "患者", patient, note, NET_PATIENT_CHANGED);
}

// A record and its payload, kept while it waits for the user-interface thread.
struct RecordCopy {
    // hasData tells a record without payload from one with an empty payload: constData of an empty
    // QByteArray is not null, and Handle tests the pointer.
    uint32_t flags;
    QByteArray data;
    bool hasData;
};

} // namespace

CNetFollowUps::CNetFollowUps(CPatientModule *module)
    : m_module(module)
{
    // OnNetReceived compares against thread(), so the object has to live in the application's
    // thread. An object can only be moved away by the thread that owns it, which is the one
    // running this constructor.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

void CNetFollowUps::OnNetReceived(const NET_RECORD *record, bool localEcho)
{
    if (!record)
        return;
    // On the right thread the caller's record is still valid for the whole call and needs no copy.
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
    CWaitGate::Post(this, [this, copy, localEcho] {
        // The rebuilt record points into the shared copy, which the captured pointer keeps alive
        // until Handle returns.
        const NET_RECORD local{copy->flags, copy->hasData ? copy->data.constData() : nullptr,
                               uint32_t(copy->data.size())};
        Handle(local, localEcho);
    });
}

void CNetFollowUps::Handle(const NET_RECORD &record, bool localEcho)
{
    if (localEcho) {
        switch (NetEventCode(record.flags)) {
        case NET_PATIENT_REGISTRATION_CHANGED:
            // False ends the handling here: without a connection the windows do not get the record
            // either. A failed update returns true and lets it go on.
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
    // The quick search finds a saved patient at the next keystroke, whichever
    // windows are open.
    const uint16_t code = NetEventCode(record.flags);
    // This comes before the windows are told, so that they already find the saved patient in the
    // cache.
    if ((code == NET_PATIENT_ADDED || code == NET_PATIENT_CHANGED) && record.data)
        CacheSavedPatient(ReadNetText(record, 0, NET_ID_FIELD_SIZE));
    PassToWindows(record, localEcho);
    // The patient list tells a deletion with the cached name first.
    if (code == NET_PATIENT_DELETED && record.data)
        ForgetCachedPatient(ReadNetText(record, 0, NET_ID_FIELD_SIZE).toUtf8());
    // A changed patient leaves the counts as they were; only an added or deleted one refreshes
    // them.
    if (code == NET_PATIENT_ADDED || code == NET_PATIENT_DELETED) {
        if (CQuickSearchWnd *quickSearch = m_module->QuickSearch())
            quickSearch->ShowCounts();
    }
}

// The patient's visit fields follow the registration; a first visit also
// sets the first-visit fields and is announced.
bool CNetFollowUps::RegistrationChanged(const NET_RECORD &record)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    // Four id slots in a row: registration, doctor, patient, wished doctor.
    const QString registration = ReadNetText(record, 0, kIdWidth);
    const QString doctor = ReadNetText(record, kIdWidth, kIdWidth);
    const QString patient = ReadNetText(record, 2 * kIdWidth, kIdWidth);
    const QString favorit = ReadNetText(record, 3 * kIdWidth, kIdWidth);
    // Without a patient there is no row to update, but the windows still get the record.
    if (patient.isEmpty()) {
        return true;
    }
    // The patient table takes its dates without dashes, unlike the patlog times, which are
    // compared and written as yyyy-MM-dd.
    const QString today = HostNow(PatientBus()).toString(QStringLiteral("yyyyMMdd"));
    bool firstVisit = false;
    int feeType = 0;
    // Both fields are read out before the recordset is used for the update. If no row is found,
    // the visit does not count as a first one and feeType stays 0.
    if (rs->Query(QStringLiteral("select bOrigin, feeType from patlog where id=%1")
                      .arg(SqlQuote(registration))
                      .toUtf8()
                      .constData()) > 0) {
        firstVisit = QByteArray(rs->GetField("bOrigin")).toInt() != 0;
        feeType = QByteArray(rs->GetField("feeType")).toInt();
    }
    // Return, referral and accept echo without a doctor or a wished doctor:
    // an empty one never overwrites the stored one.
    QString sql = QStringLiteral("update patient set ");
    // Each optional part ends in a comma, which is right because last_date and feeType always
    // follow. A repeat visit with a doctor and no wished doctor sets last_doctor, last_date and
    // feeType, and nothing else.
    if (firstVisit)
        sql += QStringLiteral("first_date=%1,").arg(SqlQuote(today));
    if (firstVisit && !doctor.isEmpty())
        sql += QStringLiteral("first_doctor=%1,").arg(SqlQuote(doctor));
    if (!doctor.isEmpty())
        sql += QStringLiteral("last_doctor=%1,").arg(SqlQuote(doctor));
    if (!favorit.isEmpty())
        sql += QStringLiteral("favorit=%1,").arg(SqlQuote(favorit));
    sql += QStringLiteral("last_date=%1, feeType=%2 where id=%3").arg(SqlQuote(today)).arg(feeType).arg(SqlQuote(patient));
    const bool updated = Recordset::Execute(rs, sql);
    // The open patient, the first-visit record and the log follow only what the table really took.
    if (!updated)
        return true;
    PatchCurrentPatient(patient, doctor, favorit, today, firstVisit);
    // Patient and doctor travel in id slots and the date as the tail; an empty doctor leaves its
    // slot zeroed.
    if (firstVisit)
        SendNetRecord(NET_PATIENT_FIRST_VISIT_CHANGED, NetSlotRecord({patient, doctor, today}));
    WriteLog(patient);
    return true;
}

void CNetFollowUps::PatchCurrentPatient(const QString &patient, const QString &doctor, const QString &favorit,
                                        const QString &today, bool firstVisit)
{
    // The values below belong to the registered patient, so they must not be put into another one
    // that is current; that case selects the registered patient instead.
    if (patient != CurrentPatient.GetId()) {
        m_module->WorkSpace()->SelectPatient(patient.toUtf8().constData(), 99);
        return;
    }
    // As the table now holds them, so a save of the open form keeps them.
    CurrentPatient.SetStoredValue(QStringLiteral("last_date"), today);
    // The same conditions as in the update statement, so an empty doctor or wished doctor leaves
    // the value in memory alone too.
    if (!doctor.isEmpty())
        CurrentPatient.SetStoredValue(QStringLiteral("last_doctor"), doctor);
    if (!favorit.isEmpty())
        CurrentPatient.SetStoredValue(QStringLiteral("favorit"), favorit);
    if (firstVisit) {
        CurrentPatient.SetStoredValue(QStringLiteral("first_date"), today);
        if (!doctor.isEmpty())
            CurrentPatient.SetStoredValue(QStringLiteral("first_doctor"), doctor);
    }
}

// Marks today's registration of the receipt's doctor (or one no doctor took
// yet) as charged or paid. The other bits of the state, such as a referral
// mark, are kept.
void CNetFollowUps::ReceiptSaved(const NET_RECORD &record)
{
    // Receipts of any other type leave the registration untouched.
    if (ReadNetText(record, kReceiptTypeOffset, 4) != QLatin1String("0"))
        return;
    const QString patient = ReadNetText(record, kIdWidth, kIdWidth);
    const QString doctor = ReadNetText(record, 2 * kIdWidth, kIdWidth);
    const int mark = ReadNetText(record, kReceiptPaidOffset, 2) == QLatin1String("1") ? kMarkPaid : kMarkCharged;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (!QueryDayRegistrations(rs, patient, HostNow(PatientBus()).toString(QStringLiteral("yyyy-MM-dd")))) {
        return;
    }
    // Rows come latest first, and the first fitting one is marked. For a receipt of doctor A and
    // rows with doctors B, none and A, B is skipped and the row without a doctor is taken,
    // although A has an earlier one.
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString rowDoctor = Field(rs, "doctor");
        if (!rowDoctor.isEmpty() && rowDoctor != doctor)
            continue;
        const PatlogRow row(rs);
        const bool updated =
            Recordset::Execute(rs, ChargeMarkStatement(row.id, mark));
        if (updated)
            AnnounceRegistration(row, row.doctor);
        // The update ran on the recordset being walked, so the loop must not go on; one receipt
        // marks one registration at most.
        return;
    }
}

// Closes the latest registration of the treatment's day; one that no doctor
// accepted is taken as accepted by the treating doctor at registration time.
void CNetFollowUps::TreatmentFinished(const NET_RECORD &record)
{
    // The third slot may hold more than the day: only its first 8 bytes are read, and anything
    // that is no date ends the follow-up before a connection is taken.
    const QDate day = QDate::fromString(ReadNetText(record, 2 * kIdWidth, 8), QStringLiteral("yyyyMMdd"));
    if (!day.isValid())
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (!QueryDayRegistrations(rs, ReadNetText(record, 0, kIdWidth), day.toString(QStringLiteral("yyyy-MM-dd")))) {
        return;
    }
    const PatlogRow row(rs);
    // A filled start_doctor is what counts as accepted; the doctor field alone does not.
    const bool accepted = !row.startDoctor.isEmpty();
    const QString start = accepted ? row.startDoctor : row.startPatient;
    const QString doctor = accepted ? row.doctor : ReadNetText(record, kIdWidth, kIdWidth);
    const QDateTime now = HostNow(PatientBus());
    const QDateTime started = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A start at 09:00:00 and a finish at 09:12:30 give 750 seconds, stored as 12.5. A start that
    // cannot be parsed gives 0.0.
    const double minutes = started.isValid() ? started.secsTo(now) / 60.0 : 0.0;
    const QString end = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString cure = QString::number(minutes, 'f', 1);
    QString sql;
    // An accepted registration keeps its doctor and start time, even if the record names another
    // doctor.
    if (accepted)
        sql = QStringLiteral("update patlog set end_doctor=%1,time_cure=%2 where id=%3")
                  .arg(SqlQuote(end), cure, SqlQuote(row.id));
    else
        sql = QStringLiteral("update patlog set start_doctor=%1, doctor=%2, end_doctor=%3,time_cure=%4 where id=%5")
                  .arg(SqlQuote(start), SqlQuote(doctor), SqlQuote(end), cure, SqlQuote(row.id));
    const bool updated = Recordset::Execute(rs, sql);
    if (updated)
        AnnounceRegistration(row, doctor);
}

void CNetFollowUps::PassToWindows(const NET_RECORD &record, bool localEcho)
{
    // Either window may be absent, and the record is then simply not delivered to it. Both get a
    // pointer that holds for this call only.
    if (CWorkSpace *workSpace = m_module->ExistingWorkSpace())
        workSpace->OnNetRecord(&record, localEcho);
    if (CKvBasicInfoForm *form = CPatientServices::BasicInfoForm())
        form->OnNetRecord(&record, localEcho);
}
