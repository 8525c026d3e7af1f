// Small asks of other modules over the bus that several parts of the
// appointment module make.
#pragma once

#include "bus.h"

#include <QString>

namespace BookingBus {

// A text answer to a message whose a is a const char* argument and b a QString*.
QString AskText(PFN_BUS_SEND busSend, int message, const QString &argument);

} // namespace BookingBus
