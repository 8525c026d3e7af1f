// Creation and upgrade of tables domain and plant, and their descriptors for
// the table registry.
#pragma once

#include "bus.h"

#include <vector>

namespace DirectorySchema {

bool IsDirectoryTable(const char *table);

// Runs the table's steps from version on; returns the version reached.
int Upgrade(IDbRecordset *recordset, const char *table, int version);

// New descriptors of domain and plant, in registration order.
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace DirectorySchema
