// Tables disinfection and device_maintenance: their upgrade steps and their
// descriptors for the table registry.
#pragma once

#include "bus.h"

#include <vector>

namespace RegisterSchema {

bool IsRegisterTable(const char *table);
// The version reached from version on; unknown tables keep theirs.
int Upgrade(IDbRecordset *recordset, const char *table, int version);
// The repair register first; the registry owns them once registered.
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace RegisterSchema
