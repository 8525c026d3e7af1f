/*
 * Runs the queries behind the daily work lists and finds and stores incoming calls. The list
 * functions each send one select and leave its rows in the caller's recordset, replacing what it
 * held. For a call, StoreCall runs a transaction in which Callers searches for the patient, using
 * the number forms that CallerDigits makes possible, then locks the patient and inserts the call.
 */
#include "worklistqueries.h"

#include "callinrecord.h"
#include "patienthelpers.h"
#include "patientlock.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace WorkListQueries {

namespace {

QString InList(const QStringList &values)
{
    return QStringLiteral("IN(%1)").arg(SqlQuoteList(values));
}

// A date column holding "yyyy-MM-dd..." texts of that day.
QString OnDay(const char *column, const QString &day)
{
    // The closing brace sorts after the blank before a time, so '2024-03-05 17:40' still falls on
    // 2024-03-05.
    return QStringLiteral("%1>=%2 and %1<=%3").arg(QLatin1String(column), SqlQuote(day), SqlQuote(day + u'}'));
}

} // namespace

int TodayRegistrations(IDbRecordset *rs, const QString &today, bool ownOnly, const QString &user)
{
    // With ownOnly, registrations that have no doctor yet stay visible beside the user's own.
    const QString doctorTerm =
        ownOnly ? QStringLiteral("(doctor='' || doctor=%1)").arg(SqlQuote(user)) : QStringLiteral("(1=1)");
    return Recordset::Query(rs, QStringLiteral("select * from patlog where %1 and %2 and section='' and type=0 "
                                               "order by start_patient")
                                    .arg(OnDay("start_patient", today), doctorTerm));
}

int OwingPatients(IDbRecordset *rs, const QStringList &patients)
{
    // Only negative balances come back, so a patient missing from the rows either owes nothing or
    // has no charge_total row.
    return Recordset::Query(
        rs, QStringLiteral("select client,balance from charge_total where balance <0 and client %1").arg(InList(patients)));
}

int PatientReminders(IDbRecordset *rs, const QStringList &patients)
{
    return Recordset::Query(
        rs, QStringLiteral("select id,remind from patient where remind <> '' and id %1").arg(InList(patients)));
}

int FirstExamsOn(IDbRecordset *rs, const QString &today, const QStringList &patients)
{
    return Recordset::Query(rs, QStringLiteral("select id, patient from first_exam where %1 and patient %2")
                                    .arg(OnDay("date", today), InList(patients)));
}

int Balance(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select balance from charge_total where client=%1").arg(SqlQuote(patient)));
}

int Reminder(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select remind from patient where id=%1").arg(SqlQuote(patient)));
}

int NameAndNumber(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select name,str1,remind from patient where id=%1").arg(SqlQuote(patient)));
}

int PatientListRow(IDbRecordset *rs, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select id,name,str1,first_date,note,spell,phone,mobile,remind,"
                                               "first_doctor,last_doctor,bStop from patient where id=%1")
                                    .arg(SqlQuote(patient)));
}

int RecentPatients(IDbRecordset *rs, const QString &sinceDate, bool byNumber)
{
    // An empty sinceDate removes the lower limit and lists patients of any last_date.
    const QString recentTerm =
        sinceDate.isEmpty() ? QStringLiteral("(1=1)") : QStringLiteral("(last_date>=%1)").arg(SqlQuote(sinceDate));
    const QString order = byNumber ? QStringLiteral("order by str1 desc") : QStringLiteral("order by last_date desc");
    return Recordset::Query(rs, QStringLiteral("select id,name,str1,first_date,first_doctor,last_doctor,note from "
                                               "patient where section='' and %1 and %2 %3")
                                    .arg(recentTerm, GetOwnPatientFilter(), order));
}

// Any registration counts, whatever its date, type or state. A failed query also answers false.
bool HasRegistration(IDbRecordset *rs, const QString &doctor, const QString &patient)
{
    return Recordset::Query(rs, QStringLiteral("select id from patlog where doctor=%1 and patient=%2")
                                    .arg(SqlQuote(doctor), SqlQuote(patient))) > 0;
}

bool Answers(IDbRecordset *rs)
{
    // A count returns one row even for an empty table, so -1 can only mean that the query itself
    // failed.
    return rs->Query("select count(*) from parameter") != -1;
}

int BirthdaysOn(IDbRecordset *rs, const QString &mmdd)
{
    return Recordset::Query(rs, QStringLiteral("select id,name,str1,mobile,phone,birthdaydate from patient where "
                                               "birthdaydate like %1")
                                    .arg(SqlQuote(QStringLiteral("____") + mmdd)));
}

// Brings a received number to the domestic form: "+86 138 0000 0000" and "8613800000000" both
// become "13800000000", and "0086 10 12345678" becomes "01012345678".
QString CallerDigits(const QString &received)
{
    QString digits;
    for (const QChar c : received)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Read from the received text, because the plus sign is already gone from the digits.
    bool international = received.trimmed().startsWith(u'+');
    // Without a plus or 0086, a leading 86 is taken as the country code only before an 11-digit
    // mobile number; otherwise it could belong to a local number.
    const bool mobileAfter86 = digits.size() == 13 && digits.startsWith(QLatin1String("861"));
    if (digits.startsWith(QLatin1String("0086"))) {
        digits.remove(0, 4);
        international = true;
    } else if ((international && digits.startsWith(QLatin1String("86"))) || mobileAfter86) {
        digits.remove(0, 2);
        international = true;
    }
    // Abroad a landline is dialled without its area code's 0.
    const bool mobile = digits.size() == 11 && digits.startsWith(u'1');
    // Mobile numbers take no leading 0, and a number that already has one is left alone.
    if (international && !mobile && !digits.isEmpty() && !digits.startsWith(u'0'))
        digits.prepend(u'0');
    return digits;
}

// The whole number through the phone and mobile keys first; only a number
// found nowhere whole is searched for inside the stored ones, separators
// dropped (a full scan, as any pattern search is).
int Callers(IDbRecordset *rs, const QString &number)
{
    const QString digits = CallerDigits(number);
    // A call without digits, such as a withheld number, matches nobody and runs no query, so the
    // recordset keeps its rows.
    if (digits.isEmpty())
        return 0;
    // Stored numbers may carry a country code, so the usual spellings are tried together, plus the
    // received text when it differs from them.
    QStringList forms{digits, QStringLiteral("+86") + digits, QStringLiteral("0086") + digits};
    if (const QString received = number.trimmed(); !forms.contains(received))
        forms << received;
    // The union also drops the duplicate when phone and mobile of one patient both match.
    const int exact = Recordset::Query(
        rs, QStringLiteral("select id, name, str1 from patient where phone %1 union select id, name, str1 from "
                           "patient where mobile %1")
                .arg(InList(forms)));
    // A failure (-1) returns here too, so the full scan runs only after a clean "not found".
    if (exact != 0)
        return exact;
    return Recordset::Query(rs, QStringLiteral("select id, name, str1 from patient where REGEXP_REPLACE(phone, "
                                               "'[^0-9]', '') like %1 or REGEXP_REPLACE(mobile, '[^0-9]', '') like %1")
                                    .arg(SqlLikeContains(digits)));
}

bool StoreCall(IDbRecordset *rs, CCallinRecord &call)
{
    return CTransactionGuard::Run(rs, [&] {
        // Cleared on every run of the body, so a patient found in an earlier run cannot remain
        // when this run finds none.
        call.SetName(QString());
        call.SetPatient(QString());
        call.SetNumber(QString());
        if (Callers(rs, call.GetPhone()) > 0) {
            // Copied before the lock, which is handed the same recordset and may replace the
            // current row. When several patients match, the first row is taken.
            const QString patient = Field(rs, "id"), name = Field(rs, "name"), number = Field(rs, "str1");
            const SubjectLock lock = LockPatientForSave(rs, patient);
            if (lock == SubjectLock::Failed)
                return false;
            // If the lock is neither held nor failed, the call is still stored, but without a
            // patient.
            if (lock == SubjectLock::Held) {
                call.SetName(name);
                call.SetPatient(patient);
                call.SetNumber(number);
            }
        }
        // The call borrows the recordset just for the insert and is detached afterwards, so it
        // keeps no pointer to it.
        call.m_pRecordset = rs;
        const bool inserted = call.Insert();   // every column, so a second run writes the call as it is now
        call.m_pRecordset = nullptr;
        return inserted;
    });
}

bool MarkCallMissed(IDbRecordset *rs, const QString &callId)
{
    return Recordset::Execute(rs, QStringLiteral("update callin set state='未接' where id=%1").arg(SqlQuote(callId)));
}

int CallsOn(IDbRecordset *rs, const QString &date)
{
    return Recordset::Query(rs, QStringLiteral("select * from callin where date=%1 order by calltime").arg(SqlQuote(date)));
}

} // namespace WorkListQueries
