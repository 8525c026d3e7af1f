// The reads and writes of the work lists: today's registrations with their
// owing, reminder and first-examination marks, the recent patients, the
// birthday tab and the phone calls. Each read leaves its rows in the
// caller's recordset and answers what Query answers (the row count with the
// first row current, or -1). Reads charge_total, which the charge module owns.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

class CCallinRecord;

namespace WorkListQueries {

// Today's registrations of this branch by time; with ownOnly only the
// user's and those without a doctor.
int TodayRegistrations(IDbRecordset *rs, const QString &today, bool ownOnly, const QString &user);
// Of these patients: the owing ones (client, balance), those with a
// reminder (id, remind), and those first examined today (id, patient).
int OwingPatients(IDbRecordset *rs, const QStringList &patients);
int PatientReminders(IDbRecordset *rs, const QStringList &patients);
int FirstExamsOn(IDbRecordset *rs, const QString &today, const QStringList &patients);
// One patient's charge balance (balance) and reminder (remind).
int Balance(IDbRecordset *rs, const QString &patient);
int Reminder(IDbRecordset *rs, const QString &patient);
// name, str1 and remind of one patient.
int NameAndNumber(IDbRecordset *rs, const QString &patient);
// The columns of a row of the patient list: id, name, str1, first_date,
// note, spell, phone, mobile, remind, first_doctor, last_doctor, bStop.
int PatientListRow(IDbRecordset *rs, const QString &patient);
// This branch's patients seen since sinceDate ("yyyyMMdd"; empty: all) within
// the own-patients condition, by record number or last visit, newest first.
int RecentPatients(IDbRecordset *rs, const QString &sinceDate, bool byNumber);
// Whether the doctor has a registration with the patient.
bool HasRegistration(IDbRecordset *rs, const QString &doctor, const QString &patient);
// Whether the database answers at all.
bool Answers(IDbRecordset *rs);

// Patients born on this day of any year (mmdd: "MMdd").
int BirthdaysOn(IDbRecordset *rs, const QString &mmdd);

// A received number as digits only, in the country's own form: separators
// dropped, a country prefix (+86, 0086, 86 before a mobile) taken off and a
// landline's leading 0 put back. Empty when it holds no digit.
QString CallerDigits(const QString &received);
// The patients (id, name, str1) of a received number: first those whose
// phone or mobile is the number (in its normalised or received form, with
// or without the country prefix) through the columns' keys; only when none
// is, those whose stored number, separators dropped, contains it. 0 without
// a query for a number without digits, which would match every patient.
int Callers(IDbRecordset *rs, const QString &number);
// The call stored with the patient whose number it is, in one transaction:
// his row shared until the commit, so a deletion waits for the call or came
// first. A patient gone or being deleted is not named: the call is kept as
// one of an unknown number.
bool StoreCall(IDbRecordset *rs, CCallinRecord &call);
bool MarkCallMissed(IDbRecordset *rs, const QString &callId);
// The calls of one day ("yyyy-MM-dd") by time.
int CallsOn(IDbRecordset *rs, const QString &date);

} // namespace WorkListQueries
