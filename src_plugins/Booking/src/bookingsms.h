// The appointment text messages the text-message module runs as tasks: the
// reminder the day(s) before (kind 101) and the notice of a missed
// appointment (kind 103). They run on the sender thread: no widget, no text
// shared with the user-interface thread.
#pragma once

#include "bus.h"

namespace BookingSms {

constexpr int kKindReminder = 101;
constexpr int kKindMissed = 103;

// PM_SMS_RUN_TASK: queues one message per appointment of the task's day;
// other kinds and a null task are left alone.
void RunTask(PFN_BUS_SEND busSend, const SMS_TASK *task);

} // namespace BookingSms
