// The appointment text messages: the notice of a deleted appointment (kind
// 100), the confirmation of one this workstation booked (kind 102), and the
// tasks the text-message module runs: the reminder the day(s) before (kind
// 101) and the notice of a missed appointment (kind 103). The tasks run on
// the sender thread: no widget, no text shared with the user-interface thread.
#pragma once

#include "bus.h"

#include <QString>

namespace BookingSms {

constexpr int kKindDeleted = 100;
constexpr int kKindReminder = 101;
constexpr int kKindConfirmed = 102;
constexpr int kKindMissed = 103;

// What a message is composed from: one appointment row.
struct Appointment {
    QString patient, name, doctor, begin, mobile;
};

// Kind 100, for an appointment deleted on its own; nothing without an
// active task.
void NotifyDeleted(PFN_BUS_SEND busSend, const Appointment &appointment);

// Kind 102, for an appointment this workstation has just booked (the id is
// the first field of its added record).
void Confirm(PFN_BUS_SEND busSend, const QString &id);

// PM_SMS_RUN_TASK: queues one message per appointment of the task's day;
// other kinds and a null task are left alone.
void RunTask(PFN_BUS_SEND busSend, const SMS_TASK *task);

} // namespace BookingSms
