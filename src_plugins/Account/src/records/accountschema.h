// Tables account_cash, salary, salaryinit and salarystan: their upgrade steps
// and their descriptors for the table registry.
#pragma once

#include "bus.h"

#include <vector>

namespace AccountSchema {

bool IsAccountTable(const char *table);
// The version reached from version on; unknown tables keep theirs.
int Upgrade(IDbRecordset *recordset, const char *table, int version);
int RegisteredVersion(const char *table);
// In the registry's order; the registry owns them once registered.
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace AccountSchema
