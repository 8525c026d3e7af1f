// Composing and queueing the appointment messages; see bookingsms.h.
#include "bookingsms.h"

#include "bookingbus.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "workername.h"

#include <QDateTime>
#include <QList>

namespace BookingSms {

namespace {

constexpr int kRegisteredIdLength = 10; // shorter ids: temporary patient "0" or none

struct Row {
    QString patient, name, doctor, begin, mobile;
};

// Nothing is queued without a mobile number or for a patient who refuses
// messages; "<DoctorName>" stays when the doctor is not named.
void Compose(PFN_BUS_SEND busSend, const SMS_TASK &task, const Row &row, bool withDoctor)
{
    // The number stored with the appointment wins; the patient service is asked only when that is
    // empty.
    QString mobile = row.mobile;
    if (mobile.isEmpty())
        mobile = BookingBus::AskText(busSend, PM_PATIENT_GET_MOBILE, row.patient);
    if (mobile.isEmpty())
        return;
    // Strictly longer: an id of exactly 10 characters counts as unregistered, so neither the
    // refusal nor a missing name is asked for.
    const bool registered = row.patient.size() > kRegisteredIdLength;
    if (registered) {
        // Starts as false, so a question left unanswered lets the message go out.
        bool refuses = false;
        const QByteArray id = row.patient.toUtf8();
        busSend(PM_PATIENT_REFUSES_SMS, reinterpret_cast<intptr_t>(id.constData()), reinterpret_cast<intptr_t>(&refuses));
        if (refuses)
            return;
    }
    QString name = row.name;
    if (name.isEmpty() && registered)
        name = BookingBus::AskText(busSend, PM_PATIENT_GET_NAME, row.patient);
    QString text = task.text;
    if (text.contains(QLatin1String("<Call>")))
        text.replace(QLatin1String("<Call>"), BookingBus::AskText(busSend, PM_PATIENT_GET_SALUTATION, row.patient));
    // The first 16 characters drop the seconds: "2026-01-01 08:00:00" becomes "2026-01-01 08:00".
    text.replace(QLatin1String("<DateTime>"), row.begin.left(16));
    text.replace(QLatin1String("<PatName>"), name);
    if (withDoctor)
        text.replace(QLatin1String("<DoctorName>"), GetWorkerName(busSend, row.doctor)); // a copy: no shared text
    // The two structures below hold bare pointers into these arrays, which therefore have to live
    // until the send has returned.
    const QByteArray nameBytes = name.toUtf8(), mobileBytes = mobile.toUtf8(), textBytes = text.toUtf8();
    SMS_RECIPIENT to{nameBytes.constData(), mobileBytes.constData()};
    SMS_TEXT message{textBytes.constData(), nullptr};
    busSend(PM_SMS_QUEUE, reinterpret_cast<intptr_t>(&to), reinterpret_cast<intptr_t>(&message));
}

} // namespace

// Works in two phases: the day's appointments are first copied into a list, then Compose handles
// them one by one, so a row it skips does not stop the rest.
void RunTask(PFN_BUS_SEND busSend, const SMS_TASK *task)
{
    if (!task || (task->kind != kKindReminder && task->kind != kKindMissed))
        return;
    const bool reminder = task->kind == kKindReminder;
    // The local clock is the starting value and stays in force if the host writes no time of its
    // own.
    QDateTime now = QDateTime::currentDateTime();
    busSend(PM_HOST_NOW, reinterpret_cast<intptr_t>(&now), 0);
    const int days = task->parameter.trimmed().toInt(); // as atoi: not a number counts as 0
    // Reminders look ahead and missed notices look back: on 2026-03-10 a parameter of 1 picks
    // 2026-03-11 for a reminder and 2026-03-09 for a missed appointment, while 0 picks the same
    // day for both.
    const QString day = SqlQuote(now.date().addDays(reminder ? days : -days).toString(QStringLiteral("yyyy-MM-dd")));
    QList<Row> rows;
    {
        CRecordsetLease recordset(busSend);
        if (!recordset)
            return;
        // Only the reminder selects the doctor column, so the loop below must not read that field
        // for a missed notice.
        const QString sql = reminder ? QStringLiteral("select patient,name,begin,mobile,doctor from booking where date=%1")
                                     : QStringLiteral("select patient,name,begin,mobile from booking where missed=true and date=%1");
        if (recordset.Query(sql.arg(day)) > 0)
            for (; !recordset->IsEOF(); recordset->MoveNext())
                rows.append({recordset.Field("patient"), recordset.Field("name"), reminder ? recordset.Field("doctor") : QString(),
                             recordset.Field("begin"), recordset.Field("mobile")});
    }
    // The recordset is back before the patient service is asked.
    for (const Row &row : rows)
        Compose(busSend, *task, row, reminder);
}

} // namespace BookingSms
