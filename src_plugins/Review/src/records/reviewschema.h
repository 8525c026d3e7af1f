// Tables review and review_config: their upgrade steps and their
// descriptors for the table registry.
#pragma once

#include "bus.h"

#include <vector>

namespace ReviewSchema {

bool IsReviewTable(const char *table);
int Upgrade(IDbRecordset *recordset, const char *table, int version);
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace ReviewSchema
