// Table picture: its upgrade steps and its descriptor for the table registry.
#pragma once

#include "bus.h"

#include <vector>

namespace PictureSchema {

bool IsPictureTable(const char *table);
int RegisteredVersion(const char *table);
int Upgrade(IDbRecordset *recordset, const char *table, int version);
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace PictureSchema
