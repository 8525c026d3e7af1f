// The workstation clock the appointment windows read (the panel's clock,
// the quick reminders): the real one, or one a test drives.
#pragma once

#include <QDateTime>

#include <functional>

namespace BookingClock {

QDateTime Now();
// An empty function puts the real clock back.
void Set(std::function<QDateTime()> clock);

} // namespace BookingClock
