// The descriptors by which the charge module registers its twelve tables
// with the table registry, in registration order.
#pragma once

#include "bus.h"

#include <vector>

// New'd descriptors with new'd prototypes; whoever takes them (the table
// registry) deletes them with their records.
std::vector<TABLE_DESC *> NewChargeTableDescs();
