// Creation and step-by-step upgrade of the twelve stock tables, each from the
// version the table registry stored for it, with the one-time copies from the
// tables of the older drug module.
#pragma once

#include "bus.h"

namespace StoreSchema {

// The version each table is registered with: the last step that still exists.
int RegisteredVersion(const char *table);

bool IsStoreTable(const char *table);

// Runs the steps of that table (name in any letter case) from version on and
// returns the version reached; an unknown table keeps its version.
int Upgrade(IDbRecordset *recordset, const char *table, int version);

} // namespace StoreSchema
