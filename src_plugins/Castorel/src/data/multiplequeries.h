// The statements of "综合统计表" (visits with the first visits to the
// asked-for doctor, new patients, appointments, valid and voided receipts) and
// of "新病人统计表" (visits, new patients with those with an introducer).
// One statement per table: each reads a year of a chain's rows once. Read only.
#pragma once

#include <QString>

namespace MultipleQueries {

enum Statement {
    kVisits,        // sum, asked (first visits seen by the doctor asked for)
    kNewPatients,   // sum, introduced (with an assisting doctor)
    kBookings,      // missed (the state), sum
    kReceipts,      // sum and fact of the valid ones, voided: the receivable of the voided ones
    kStatementCount
};

// The column of a statement's day and its stored form (2 "2015-05-14 ...", 1 "20150514").
const char *DateColumn(Statement statement);
int DateFormat(Statement statement);
// The column of the doctor a record belongs to.
const char *DoctorColumn(Statement statement);
// Per doctor (kind 1, under the doctor column's name) or per day (under the
// date column's name, in order) the statement's measures; the appointments
// per state too.
// now: the host's time, which tells a missed appointment from one still ahead.
QString Text(Statement statement, int kind, const QString &dateCondition, const QString &doctorCondition,
             const QString &now);

} // namespace MultipleQueries
