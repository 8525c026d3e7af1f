// The descriptors by which the stock module registers its twelve tables with
// the table registry, in registration order.
#pragma once

#include "bus.h"

#include <vector>

// New'd descriptors with new'd prototypes; the table registry deletes them.
std::vector<TABLE_DESC *> NewStoreTableDescs();
