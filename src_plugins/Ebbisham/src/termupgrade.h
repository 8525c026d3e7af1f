// The schema steps of table term, from nothing to version 6. Each step runs
// only from its own version and raises it only when its statement succeeds,
// so a failed step stops the run and is tried again at the next start.
#pragma once

#include "bus.h"

// Runs the due steps on the recordset and returns the version reached.
int UpgradeTermTable(IDbRecordset *recordset, int version);
