// The texts beside an order's completion and try-in dates: time left, or
// time past in days, months and years.
#pragma once

#include <QDateTime>
#include <QString>

namespace OrderDates {

// target is the date's day at the time picker's hour and minute.
QString ElapsedText(const QDateTime &target, const QDateTime &now);

} // namespace OrderDates
