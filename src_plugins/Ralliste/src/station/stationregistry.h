// The transfer stations running at this site. Each keeps a row of its own
// in table RallisteStation fresh while it runs (every minute, by the
// server's clock) and removes it when it ends, so a desk can tell at once
// that no station would answer its request instead of waiting it out.
#pragma once

#include "bus.h"

#include <QString>

namespace StationRegistry {

// A row older than this belongs to a station that ended without removing it.
constexpr int kFreshMinutes = 3;

// Writes or refreshes the station's row; false when the database refused.
bool Announce(PFN_BUS_SEND busSend, const QString &stationId);
void Withdraw(PFN_BUS_SEND busSend, const QString &stationId);
// Some station's row is fresh.
bool AnyRunning(PFN_BUS_SEND busSend);

} // namespace StationRegistry
