// The schema steps of table operlog, numbered by the version they start
// from: the table registry asks with the stored version and stores the one
// reached.
#pragma once

#include "bus.h"

namespace OperlogSchema {

// The number of the last step; a complete run ends one above it.
constexpr int kLastStep = 9;

// Runs the due steps in one pass on the recordset and returns the version
// reached. A failing statement stops the climb where that step began.
int Upgrade(IDbRecordset *recordset, int version);

} // namespace OperlogSchema
