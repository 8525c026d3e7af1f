// See bookingclock.h.
#include "bookingclock.h"

namespace BookingClock {

namespace {
// Created at first use, so it does not depend on the order in which other statics are built.
std::function<QDateTime()> &Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime Now()
{
    // An empty function tests false.
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

void Set(std::function<QDateTime()> clock)
{
    Clock() = std::move(clock);
}

} // namespace BookingClock
