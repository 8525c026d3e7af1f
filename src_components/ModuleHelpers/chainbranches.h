// The chain's branches as the directory lists them: entries of organisation
// type 4 that are not hidden (attribute bit 1). Every branch choice at the
// head office offers these, in the directory's order.
#pragma once

#include "bus.h"

#include <QList>

namespace ChainBranches {

// Pointers into the directory's cached list; empty without a directory.
QList<const DOMAIN_ITEM *> List(PFN_BUS_SEND busSend);

} // namespace ChainBranches
