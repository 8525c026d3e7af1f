// Creation and upgrade of the outbox notemsg and of sms_template, and their
// descriptors for the table registry.
#pragma once

#include "bus.h"

#include <vector>

namespace SmsSchema {

bool IsSmsTable(const char *table);

// Runs the table's steps from version on; returns the version reached.
int Upgrade(IDbRecordset *recordset, const char *table, int version);

// New descriptors of notemsg and sms_template, in registration order.
std::vector<TABLE_DESC *> NewTableDescs();

} // namespace SmsSchema
