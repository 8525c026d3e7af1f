// The two reminder tabs of the appointment module in the today's-reminders
// window: today's appointments, and those of the next two days.
#pragma once

#include "bus.h"

class CGridCtrl;

namespace BookingRemindTabs {

// Names the module registers at login, in order.
const char *const kTabNames[] = {"今日预约", "明后日预约"};

// Fills the grid when tabName is one of the module's tabs; false otherwise.
bool Fill(PFN_BUS_SEND busSend, CGridCtrl *grid, const char *tabName);

} // namespace BookingRemindTabs
