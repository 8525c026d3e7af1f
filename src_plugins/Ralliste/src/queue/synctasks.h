// Transfer tasks made in bulk by the view "数据同步": from the operation log's
// entries not yet checked, and from the original rows of business tables that
// never reached the other side.
#pragma once

#include "bus.h"

namespace SyncTasks {

enum class Outcome { Done, NoQueueTable, NoConnection, NoTableList };

// Each entry's task and its SynChecked mark are one transaction; at the head
// office only rows that still exist with a branch in their section.
Outcome FromLog(PFN_BUS_SEND busSend, bool headOffice);
// Rows of the head office's own (empty section) of every business table with
// add and change codes, not queued under either code yet.
Outcome FromRecords(PFN_BUS_SEND busSend);

} // namespace SyncTasks
