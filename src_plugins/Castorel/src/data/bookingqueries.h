// Statements of the appointment and first-visit reports over tables booking
// and patlog, read only. Conditions come from ReportConditions.
#pragma once

#include <QString>

namespace BookingQueries {

// First visits: kind 1 doctor, other kinds start_patient (the day), per row
// sum and asked (those seen by the doctor asked for); doctors and days in order.
QString FirstVisits(int kind, const QString &dateCondition, const QString &doctorCondition);
// An appointment's state as a report counts it at the time now
// ("yyyy-MM-dd HH:mm:ss"): 0 kept, 1 missed, 2 still ahead (booking marks
// every appointment missed until the patient arrives).
enum BookingState { kKept = 0, kMissed = 1, kAhead = 2 };
QString BookingStateColumn(const QString &now);
// The appointments under the name "booking" with columns begin, doctor,
// missed and bookings (how many a row stands for), of a patient only when
// withPatient: the days but today's from the booking module's summary per day,
// today's appointments themselves, whose state the time now tells apart.
QString CountedBookings(const QString &now, bool withPatient);
// Appointments of a patient: kind 1 doctor, missed (the state), sum; other
// kinds begin (the day), missed (the state), sum, days in order.
QString Bookings(int kind, const QString &dateCondition, const QString &doctorCondition, const QString &now);
// The appointments missed by now, by begin and id, at most limit (0: all)
// after the one of afterBegin and afterId (empty: from the first): the
// columns the list shows, with the patient's name, number and mobile from
// the patient table (known empty when it lacks the patient). The conditions
// name b.begin and b.doctor.
QString MissedBookings(const QString &dateCondition, const QString &doctorCondition, const QString &now,
                       const QString &afterBegin = QString(), const QString &afterId = QString(), int limit = 0);
// Their count as n.
QString MissedBookingCount(const QString &dateCondition, const QString &doctorCondition, const QString &now);

} // namespace BookingQueries
