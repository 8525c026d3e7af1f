// The upgrade steps of the transfer queue and its descriptor for the registry.
#pragma once

#include "bus.h"

#include <vector>

namespace RallisteSchema {

bool IsOwnTable(const char *table);
int Upgrade(IDbRecordset *recordset, const char *table, int version);
int RegisteredVersion(const char *table);
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace RallisteSchema
