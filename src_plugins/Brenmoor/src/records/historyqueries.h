// The reads of the history tabs under the basic-information form: a
// patient's registrations, appointments, relatives and first examinations.
// Each leaves its rows in the caller's recordset and answers what Query
// answers. Reads booking, which the appointment module owns.
#pragma once

#include "bus.h"

#include <QString>

namespace HistoryQueries {

int Registrations(IDbRecordset *rs, const QString &patient);   // by registration time
int Bookings(IDbRecordset *rs, const QString &patient);        // by start
int Relatives(IDbRecordset *rs, const QString &patient);       // friends rows naming him on either side
int FirstExams(IDbRecordset *rs, const QString &patient);      // by date
int FirstExam(IDbRecordset *rs, const QString &id);            // one row

} // namespace HistoryQueries
