// See smsoutbox.h.
#include "smsoutbox.h"

#include "notemsgrecord.h"

namespace SmsOutbox {

QString Entry(const QString &name, const QString &mobile)
{
    return QStringLiteral("%1(%2);").arg(name, mobile);
}

bool Insert(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &text, const QString &number,
            const QString &date)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CNoteMsgRecord record(recordset);
    record.SetBox(QStringLiteral("Send"));
    record.SetDate(date);
    record.SetText(text);
    record.SetNumber(number);
    record.SetID(id);
    return record.Insert();
}

} // namespace SmsOutbox

namespace SmsOutbox {

namespace {

const char *const kTags[] = {"<PatName>", "<Hospital>", "<Tel>", "<Call>", "<DateTime>", "<DoctorName>"};

bool HasTag(const QString &text)
{
    for (const char *tag : kTags) {
        if (text.contains(QLatin1String(tag)))
            return true;
    }
    return false;
}

} // namespace

bool WriteComposed(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QList<SmsRecipientRow> &recipients,
                   const QString &text, const QString &hospital, const QString &phone, const QString &date)
{
    if (!HasTag(text)) {
        QString number;
        for (const SmsRecipientRow &row : recipients)
            number += Entry(row.name, row.mobile);
        return Insert(busSend, recordset, text, number, date);
    }
    for (const SmsRecipientRow &row : recipients) {
        QString message = text;
        message.replace(QStringLiteral("<PatName>"), row.name);
        message.replace(QStringLiteral("<Hospital>"), hospital);
        message.replace(QStringLiteral("<Tel>"), phone);
        message.replace(QStringLiteral("<Call>"), row.salutation);
        message.replace(QStringLiteral("<DateTime>"), row.bookingTime);
        message.replace(QStringLiteral("<DoctorName>"), row.doctor);
        if (!Insert(busSend, recordset, message, Entry(row.name, row.mobile), date))
            return false;
    }
    return true;
}

} // namespace SmsOutbox
