// See smsoutbox.h.
#include "smsoutbox.h"

#include "notemsgrecord.h"

#include "smsfields.h"
#include "transactionguard.h"

#include <optional>

namespace SmsOutbox {

// Brackets and semicolons in a name ("王小明(父)") would be read as the
// entry's own; the stored form keeps them as their full-width signs.
QString Entry(const QString &name, const QString &mobile)
{
    // An entry ends at ");" and its mobile starts after the last "(", so a name must not bring any
    // of these signs in their plain form.
    QString shown = name;
    shown.replace(QLatin1Char('('), QChar(0xFF08)).replace(QLatin1Char(')'), QChar(0xFF09));
    shown.replace(QLatin1Char(';'), QChar(0xFF1B));
    // The two-argument arg fills both places in one pass, so a name that itself holds "%2" is not
    // filled with the mobile.
    return QStringLiteral("%1(%2);").arg(shown, mobile);
}

QStringList Numbers(const QString &number)
{
    QStringList numbers;
    const QLatin1String end(");");
    qsizetype from = 0;
    // Finds each entry from its end, because older names may hold brackets. In "Li(a)(123);" the
    // first ");" is at 9 and the last "(" before it at 5, so three characters from 6 give "123".
    // Text after the last ");" is ignored.
    for (qsizetype close = number.indexOf(end); close >= 0; close = number.indexOf(end, from)) {
        const qsizetype open = number.lastIndexOf(QLatin1Char('('), close);
        // An entry without a "(" would otherwise find the bracket of an entry before it, or -1;
        // such an entry gives no number.
        if (open >= from)
            numbers.append(number.mid(open + 1, close - open - 1));
        from = close + end.size();
    }
    return numbers;
}

bool Insert(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &text, const QString &number,
            const QString &date)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CNoteMsgRecord record(recordset);
    // Box "Send" together with a date that has been reached is what the sender selects by, so the
    // row waits until its date.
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

// 120 recipients are written in steps of 50, 50 and 20, each a separate call of the runner.
constexpr qsizetype kRowsPerStep = 50;
const char *const kTags[] = {"<PatName>", "<Hospital>", "<Tel>", "<Call>", "<DateTime>", "<DoctorName>"};

bool HasTag(const QString &text)
{
    // The clinic's tags count too: a text with only <Hospital> also becomes one row per recipient.
    // A text in which no tag is found is stored as it stands, so a tag missing from this list
    // would reach the patients unreplaced.
    for (const char *tag : kTags) {
        if (text.contains(QLatin1String(tag)))
            return true;
    }
    return false;
}

} // namespace

bool WriteComposed(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QList<SmsRecipientRow> &recipients,
                   const QString &text, const QString &hospital, const QString &phone, const QString &date,
                   const Progress &progress, const Runner &runner)
{
    const Runner run = runner ? runner : Runner([](const std::function<bool()> &step) { return step(); });
    if (!HasTag(text)) {
        QString number;
        for (const SmsRecipientRow &row : recipients)
            number += Entry(row.name, row.mobile);
        return run([&] { return Insert(busSend, recordset, text, number, date); });
    }
    // All rows or none, so that "确定" again after a failure queues nobody twice.
    std::optional<CTransactionGuard> transaction;
    // The guard is opened inside a runner step like the other database work, but lives outside it
    // so that it spans all steps. Each return before the commit leaves with the transaction
    // uncommitted.
    if (!run([&] {
            transaction.emplace(recordset);
            return transaction->IsOpen();
        }))
        return false;
    for (qsizetype first = 0; first < recipients.size(); first += kRowsPerStep) {
        const QList<SmsRecipientRow> step = recipients.mid(first, kRowsPerStep);
        // The whole step is reported before any of its rows is inserted: the second step reports
        // 50 to 99 first, and only then writes them. A cancel at 70 therefore finds 50 rows
        // written but not committed.
        for (qsizetype done = first; done < first + step.size(); ++done) {
            if (progress && !progress(done, recipients.size()))
                return false;
        }
        if (!run([&] {
                for (const SmsRecipientRow &row : step) {
                    const QString message = SmsFields::Expand(
                        text, {{SmsFields::kPatientName, [&row] { return row.name; }},
                               {SmsFields::kClinic, [&hospital] { return hospital; }},
                               {SmsFields::kClinicPhone, [&phone] { return phone; }},
                               {SmsFields::kSalutation, [&row] { return row.salutation; }},
                               {SmsFields::kDateTime, [&row] { return row.bookingTime; }},
                               {SmsFields::kDoctor, [&row] { return row.doctor; }}});
                    if (!Insert(busSend, recordset, message, Entry(row.name, row.mobile), date))
                        return false;
                }
                return true;
            }))
            return false;
    }
    return run([&] { return transaction->Commit(); });
}

} // namespace SmsOutbox
