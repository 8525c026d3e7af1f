// The statements of the patient statistics windows: the doctors' work
// (registrations, receipts, treatment records), the first visits with their
// payments and the first examinations with the day's registrations. Dates
// come as QDate; the branch condition comes from BranchCondition, built only
// from quoted ids.
#pragma once

#include "bus.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace StatisticsData {

// The branch part of a statement at a clinic (rows without branch), at the
// head office for one branch, for every listed branch (scoped) or for all.
struct BranchChoice {
    bool headOffice = false;
    QString branchId;        // a chosen branch; empty for "全部"
    bool chosen = false;
    bool scoped = false;     // "全部" limited to the listed branches
    QStringList listed;
};
QString BranchCondition(const QString &column, const BranchChoice &choice);

// "column=quoted id", or "1=1" for every worker.
QString WorkerCondition(const char *column, const QString &workerId);

// " and column=quoted id ", or nothing for every worker.
QString AndWorker(const char *column, const QString &workerId);

// Registrations (type 0) of the days, by branch from the last id down.
int Registrations(IDbRecordset *rs, const QString &doctorCondition, const QDate &from, const QDate &to,
                  const QString &scopeCondition, const QString &branchCondition);
// Registrations (type 0) of the days in time order.
int RegistrationLog(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &doctorCondition,
                    const QString &branchCondition);
// Referrals (type 1) handed over on the days.
int Referrals(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &outDoctorCondition);
// Receipts summed per doctor, patient and day (and branch at the head office).
int ChargeSums(IDbRecordset *rs, bool headOffice, const QString &serverCondition, const QDate &from, const QDate &to,
               const QString &branchCondition);
// Treatment records counted per doctor, patient and day (and branch).
int TreatmentCounts(IDbRecordset *rs, bool headOffice, const QString &doctorCondition, const QDate &from,
                    const QDate &to, const QString &scopeCondition, const QString &branchCondition);

// First-visit registrations of the days.
int FirstVisits(IDbRecordset *rs, const QString &doctorCondition, const QDate &from, const QDate &to,
                const QString &branchCondition);
// Paid, uncancelled receipts of a doctor (types 0 and 2) of these patients.
int Payments(IDbRecordset *rs, const QDate &from, const QDate &to, const QStringList &patients);

// First examinations of the days with the patients' contact data.
int FirstExams(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &doctorCondition,
               const QString &branchCondition);
// Registrations of every type of these patients on the days.
int DayRegistrations(IDbRecordset *rs, const QDate &from, const QDate &to, const QStringList &patients);

// Patients whose records were made on the days, with their member cards
// (one row per card), by the whole name or record number when given.
int CreatedPatients(IDbRecordset *rs, const QDate &from, const QDate &to, const QString &name, const QString &number,
                    const QString &branchCondition);

// The identified calls of the days, in the order they came.
int Calls(IDbRecordset *rs, const QDate &from, const QDate &to);

// Today's registrations of every type per doctor: those in treatment, all,
// or the last finish time, each as column "numb".
enum class DoctorDayCount { InTreatment = 0, All = 1, LastFinish = 2 };
int DoctorsDay(IDbRecordset *rs, DoctorDayCount count, const QDate &day);

} // namespace StatisticsData
