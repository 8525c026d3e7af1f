// Creation and step-by-step upgrade of the twelve charge tables, each from
// the version the table registry stored for it.
#pragma once

#include "bus.h"

namespace ChargeSchema {

// The version each table is registered with: the last step that still exists.
int RegisteredVersion(const char *table);

// Runs the steps of that table (name in any letter case) from version on and
// returns the version reached; an unknown table keeps its version.
int Upgrade(IDbRecordset *recordset, const char *table, int version);

bool IsChargeTable(const char *table);

} // namespace ChargeSchema
