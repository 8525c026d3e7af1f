// Table consult: its upgrade steps and its descriptor for the table registry.
#pragma once

#include "bus.h"

#include <vector>

namespace ConsultSchema {

bool IsConsultTable(const char *table);
// The version reached from version on; other tables keep theirs.
int Upgrade(IDbRecordset *recordset, const char *table, int version);
// The registry owns it once registered.
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace ConsultSchema
