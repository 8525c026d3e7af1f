// The statements of "综合统计表" (visits, new patients, first visits with the
// asked-for doctor, appointments, valid and voided receipts) and of
// "新病人统计表" (visits, new patients, those with an introducer). Read only.
#pragma once

#include <QString>

namespace MultipleQueries {

enum Statement {
    kVisits,
    kNewPatients,
    kAskedDoctor,
    kBookings,
    kValidReceipts,
    kVoidedReceipts,
    kIntroducedPatients,
    kStatementCount
};

// The column of a statement's day and its stored form (2 "2015-05-14 ...", 1 "20150514").
const char *DateColumn(Statement statement);
int DateFormat(Statement statement);
// The column of the doctor a record belongs to.
const char *DoctorColumn(Statement statement);
// Kind 1: the doctor's sums ("sum", and "fact" for valid receipts); other kinds one record each.
// now: the host's time, which tells a missed appointment from one still ahead.
QString Text(Statement statement, int kind, const QString &dateCondition, const QString &doctorCondition,
             const QString &now);

} // namespace MultipleQueries
