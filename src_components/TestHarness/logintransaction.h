// A fake log module's check that a save hands its log line over inside its
// own open transaction, as the branch queue needs: otherwise the line counts
// as not written (objId cleared), as the real module reports a failed write.
//
//   bus.AddHandler(PM_LOG_WRITE, [&](intptr_t a, intptr_t) {
//       auto *log = reinterpret_cast<LOG_RECORD *>(a);
//       if (LogLineInTransaction(log))
//           logged << QString::fromUtf8(log->note);
//   });
#pragma once

#include "bus.h"

bool LogLineInTransaction(LOG_RECORD *log);
