// Kind 201 looks back: its number of days counts the days before today, as
// the task settings dialog presents it.
#include "smstasks.h"

#include "listpatients.h"
#include "patientbus.h"

#include "smsfields.h"
#include "sqlquote.h"

#include <QDateTime>
#include <QStringList>
#include "recordsetlease.h"

namespace {

struct Recipient {
    QString id;
    QString name;
    QString mobile;
};

// Fills the placeholders of the task's text for one recipient. The salutation is asked for over
// the bus by patient id; its text starts empty and stays so when nobody answers.
QString Personalised(const SMS_TASK &task, const Recipient &recipient)
{
    const auto salutation = [&recipient] {
        QString text;
        const QByteArray id = recipient.id.toUtf8();
        BusSend<PM_PATIENT_GET_SALUTATION>(PatientBus(), id.constData(), &text);
        return text;
    };
    return SmsFields::Expand(task.text, {{SmsFields::kSalutation, salutation},
                                         {SmsFields::kPatientName, [&recipient] { return recipient.name; }}});
}

void Queue(const SMS_TASK &task, const Recipient &recipient, const QString &sendTime)
{
    // SMS_RECIPIENT and SMS_TEXT carry bare pointers into these byte arrays, so the arrays must be
    // named variables that live until BusSend returns.
    const QByteArray name = recipient.name.toUtf8();
    const QByteArray mobile = recipient.mobile.toUtf8();
    const QByteArray text = Personalised(task, recipient).toUtf8();
    const QByteArray time = sendTime.toUtf8();
    SMS_RECIPIENT to{name.constData(), mobile.constData()};
    SMS_TEXT message{text.constData(), time.constData()};
    BusSend<PM_SMS_QUEUE>(PatientBus(), &to, &message);
}

// Finds patients whose birthday falls on the given day. Without a connection the list is empty and
// nothing is queued.
QList<Recipient> BirthdayRecipients(const QDate &day)
{
    QList<Recipient> recipients;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return recipients;
    // Each underscore matches one character, so the pattern accepts any four-digit year: 7 May
    // gives ____0507, which matches 19800507. Refusals and short mobile numbers are already
    // filtered out here.
    const QString sql = QStringLiteral("select id,name,mobile from patient where bRefuse=false and "
                                       "LENGTH(mobile)>=11 and birthdaydate like %1")
                            .arg(SqlQuote(QStringLiteral("____") + day.toString(QStringLiteral("MMdd"))));
    if (rs->Query(sql.toUtf8().constData()) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            recipients.append({Field(rs, "id"), Field(rs, "name"),
                               Field(rs, "mobile")});
    return recipients;
}

// One recipient per finished registration of the day, unless he refuses
// messages or has no mobile.
QList<Recipient> TreatedRecipients(const QDate &day)
{
    QList<Recipient> recipients;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return recipients;
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    // start_patient is compared as text. For 2024-05-07 the bounds are 2024-05-07 and 2024-05-07};
    // as } comes after the space and the digits in ASCII, a value such as 2024-05-07 18:30 lies
    // between them. An empty end_doctor marks a registration as not finished.
    const QString sql = QStringLiteral("select patient from patlog where start_patient > %1 and start_patient < %2 "
                                       " and end_doctor <> ''")
                            .arg(SqlQuote(d), SqlQuote(d + u'}'));
    QList<QByteArray> patients;
    if (rs->Query(sql.toUtf8().constData()) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            patients.append(QByteArray(rs->GetField("patient")));
    QStringList ids;
    for (const QByteArray &id : std::as_const(patients))
        ids << QString::fromUtf8(id);
    // The ids are gathered first so that the patient details can be requested for the whole list
    // at once instead of inside the row loop.
    const CListPatients listed(PatientBus(), ids);
    for (const QString &id : std::as_const(ids)) {
        const bool refuses = listed.RefusesSms(id);
        const QString mobile = listed.Mobile(id);
        if (refuses || mobile.isEmpty())
            continue;
        recipients.append({id, listed.Name(id), mobile});
    }
    return recipients;
}

} // namespace

void RegisterSmsTaskKinds()
{
    const SMS_TASK_KIND kinds[] = {{kSmsBirthday, "生日祝福类短信"}, {kSmsAfterTreatment, "治疗完成后短信"}};
    for (const SMS_TASK_KIND &kind : kinds)
        BusSend<PM_SMS_REGISTER_TASK_KIND>(PatientBus(), 0, &kind);
}

void RunSmsTask(const SMS_TASK &task)
{
    if (task.kind != kSmsBirthday && task.kind != kSmsAfterTreatment)
        return;
    const QDate today = HostNow(PatientBus()).date();
    // Text that is no number gives 0 days, which means today for both kinds.
    const int days = task.parameter.toInt();
    const QString sendTime = today.toString(QStringLiteral("yyyy-MM-dd ")) + task.time;
    // The same number points in opposite directions. With 3 on 10 May, the birthday kind greets
    // those born on 13 May, and the treatment kind writes to those treated on 7 May. The send time
    // carries today's date in both cases.
    const QList<Recipient> recipients = task.kind == kSmsBirthday ? BirthdayRecipients(today.addDays(days))
                                                                  : TreatedRecipients(today.addDays(-days));
    for (const Recipient &recipient : recipients)
        Queue(task, recipient, sendTime);
}
