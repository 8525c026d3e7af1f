// Puts one changed record into the transfer queue (PM_SYNC_QUEUE and its
// silent form): 1 queued, 0 failed. A row carried already waits again, its
// change counter raised, so a carry under way does not mark it done.
#pragma once

#include "bus.h"

namespace SyncQueue {

enum Result { kFailed = 0, kQueued = 1 };

// silent: debug lines instead of message boxes.
int Queue(PFN_BUS_SEND busSend, const char *recordId, int code, bool silent);
// The one statement that queues a record or sets its row waiting again; one
// statement, so two desks at once meet the table's unique key, not each other.
bool Pend(IDbRecordset *recordset, const QString &recordId, int code, int mode);

} // namespace SyncQueue
