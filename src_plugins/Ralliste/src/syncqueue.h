// Puts one changed record into the transfer queue (PM_SYNC_QUEUE and its
// silent form): 1 queued, 2 already transferred, 0 failed.
#pragma once

#include "bus.h"

namespace SyncQueue {

enum Result { kFailed = 0, kQueued = 1, kTransferred = 2 };

// silent: debug lines instead of message boxes.
int Queue(PFN_BUS_SEND busSend, const char *recordId, int code, bool silent);

} // namespace SyncQueue
