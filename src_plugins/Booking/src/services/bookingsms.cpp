// Composing and queueing the appointment messages; see bookingsms.h.
#include "bookingsms.h"

#include "bookingbus.h"
#include "hostnow.h"
#include "listpatients.h"
#include "recordsetlease.h"
#include "smsfields.h"
#include "sqlquote.h"
#include "workername.h"

#include <QDateTime>
#include <QList>

namespace BookingSms {

namespace {

constexpr int kRegisteredIdLength = 10; // shorter ids: temporary patient "0" or none

// Nothing is queued without a mobile number or for a patient who refuses
// messages; "<DoctorName>" stays in the missed notice.
// The patients of a day's task are read together beforehand; a single
// notice asks of the patient module (an empty CListPatients asks).
void Compose(PFN_BUS_SEND busSend, const SMS_TASK &task, const Appointment &row, bool withDoctor,
             const CListPatients &patients)
{
    QString mobile = row.mobile;
    if (mobile.isEmpty())
        mobile = patients.Mobile(row.patient);
    if (mobile.isEmpty())
        return;
    const bool registered = row.patient.size() > kRegisteredIdLength;
    if (registered && patients.RefusesSms(row.patient))
        return;
    QString name = row.name;
    if (name.isEmpty() && registered)
        name = patients.Name(row.patient);
    QList<SmsFields::Field> fields = {
        {SmsFields::kSalutation, [&] { return AskText<PM_PATIENT_GET_SALUTATION>(busSend, row.patient); }},
        {SmsFields::kDateTime, [&row] { return row.begin.left(16); }},
        {SmsFields::kPatientName, [&name] { return name; }},
    };
    // The doctor's name is a copy of its own: no text shared between threads.
    if (withDoctor)
        fields.append({SmsFields::kDoctor, [&] { return GetWorkerName(busSend, row.doctor); }});
    const QString text = SmsFields::Expand(task.text, fields);
    const QByteArray nameBytes = name.toUtf8(), mobileBytes = mobile.toUtf8(), textBytes = text.toUtf8();
    SMS_RECIPIENT to{nameBytes.constData(), mobileBytes.constData()};
    SMS_TEXT message{textBytes.constData(), nullptr};
    BusSend<PM_SMS_QUEUE>(busSend, &to, &message);
}

// The one active task of a kind, owned by the text-message module.
const SMS_TASK *ActiveTask(PFN_BUS_SEND busSend, int kind)
{
    SMS_TASK *task = nullptr;
    BusSend<PM_SMS_FIND_TASK>(busSend, kind, &task);
    return task;
}

} // namespace

void NotifyDeleted(PFN_BUS_SEND busSend, const Appointment &appointment)
{
    if (appointment.patient.isEmpty())
        return;
    if (const SMS_TASK *task = ActiveTask(busSend, kKindDeleted))
        Compose(busSend, *task, appointment, true, CListPatients(busSend, {}));
}

void Confirm(PFN_BUS_SEND busSend, const QString &id)
{
    const SMS_TASK *task = ActiveTask(busSend, kKindConfirmed);
    if (!task)
        return;
    Appointment row;
    {
        CRecordsetLease recordset(busSend);
        if (!recordset)
            return;
        if (recordset.Query(QStringLiteral("select patient,name,doctor,begin,mobile from booking where id=%1").arg(SqlQuote(id))) <= 0)
            return;
        row = {recordset.Field("patient"), recordset.Field("name"), recordset.Field("doctor"), recordset.Field("begin"),
               recordset.Field("mobile")};
    }
    Compose(busSend, *task, row, true, CListPatients(busSend, {}));
}

void RunTask(PFN_BUS_SEND busSend, const SMS_TASK *task)
{
    if (!task || (task->kind != kKindReminder && task->kind != kKindMissed))
        return;
    const bool reminder = task->kind == kKindReminder;
    const QDateTime now = HostNow(busSend);
    const int days = task->parameter.trimmed().toInt(); // as atoi: not a number counts as 0
    const QString day = SqlQuote(now.date().addDays(reminder ? days : -days).toString(QStringLiteral("yyyy-MM-dd")));
    QList<Appointment> rows;
    {
        CRecordsetLease recordset(busSend);
        if (!recordset)
            return;
        const QString sql = reminder ? QStringLiteral("select patient,name,begin,mobile,doctor from booking where date=%1")
                                     : QStringLiteral("select patient,name,begin,mobile from booking where missed=true and date=%1");
        if (recordset.Query(sql.arg(day)) > 0)
            for (; !recordset->IsEOF(); recordset->MoveNext())
                rows.append({recordset.Field("patient"), recordset.Field("name"), reminder ? recordset.Field("doctor") : QString(),
                             recordset.Field("begin"), recordset.Field("mobile")});
    }
    // The recordset is back before the patient service is asked.
    QStringList patientIds;
    for (const Appointment &row : std::as_const(rows))
        if (row.patient.size() > kRegisteredIdLength)
            patientIds << row.patient;
    const CListPatients patients(busSend, patientIds);
    for (const Appointment &row : rows)
        Compose(busSend, *task, row, reminder, patients);
}

} // namespace BookingSms
