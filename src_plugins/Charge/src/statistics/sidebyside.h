// Reads of one window run side by side, each on a recordset of its own. On a
// year of a busy chain each statement waits mostly on the server reading its
// own keys, so together they take about as long as the longest one instead
// of the sum. The reads only read: nothing here belongs in a transaction.
#pragma once

#include "bus.h"

#include <functional>
#include <vector>

namespace SideBySide {

using Read = std::function<void(IDbRecordset *)>;

// The first read on this thread and recordset, each other one on a thread
// and borrowed recordset of its own; returns once every read has ended. A
// read whose recordset cannot be borrowed runs after the others on rs, so
// every read runs. The reads touch no widget and share nothing they write.
void Run(PFN_BUS_SEND busSend, IDbRecordset *rs, const std::vector<Read> &reads);

} // namespace SideBySide
