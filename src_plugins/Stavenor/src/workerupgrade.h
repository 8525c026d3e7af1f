// The schema steps of table worker, from nothing to version 15. Each step
// runs only from its own version and raises it only when its statement
// succeeds, so a failed step stops the run and is tried again at the next
// start. Versions 1 and 2 have no step.
#pragma once

#include "bus.h"

// Runs the due steps on the recordset and returns the version reached.
int UpgradeWorkerTable(IDbRecordset *recordset, int version);
