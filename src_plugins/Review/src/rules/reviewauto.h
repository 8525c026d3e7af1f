// Automatic revisits: this workstation's own announcements of receipts,
// registrations, treatment records and plans plan revisits by the enabled
// rules, and removals of those records take their revisits along. Runs on
// the thread that announced (a receipt's may be a worker thread): it reads
// copies of the rules and touches no widget.
#pragma once

#include "bus.h"

namespace ReviewAuto {

// One echo of this workstation's own record; other codes do nothing.
void Apply(PFN_BUS_SEND busSend, const NET_RECORD &record);

} // namespace ReviewAuto
