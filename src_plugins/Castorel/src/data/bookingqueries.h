// Statements of the appointment and first-visit reports over tables booking
// and patlog, read only. Conditions come from ReportConditions.
#pragma once

#include <QString>

namespace BookingQueries {

// First visits: kind 1 doctor, sum per doctor; other kinds start_patient per
// visit, by time. askedDoctorOnly keeps those seen by the doctor asked for.
QString FirstVisits(int kind, bool askedDoctorOnly, const QString &dateCondition, const QString &doctorCondition);
// Appointments of a patient: kind 1 doctor, missed, sum; other kinds begin, missed.
QString Bookings(int kind, const QString &dateCondition, const QString &doctorCondition);
// Every missed appointment, by time.
QString MissedBookings(const QString &dateCondition, const QString &doctorCondition);

} // namespace BookingQueries
