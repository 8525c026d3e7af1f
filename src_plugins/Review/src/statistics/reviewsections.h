// The branch condition of the revisit statistics, from a tree of branches
// whose items carry DOMAIN_ITEM pointers.
#pragma once

#include "bus.h"

#include <QString>

class Nettleby;

namespace ReviewSections {

// "1=1" when the root is ticked and the user's view is not limited to his
// own branch (right 1862); else "section IN('a','b')" of the ticked branch
// items, each id quoted; empty when none is ticked.
QString BuildSectionCondition(PFN_BUS_SEND busSend, const Nettleby &tree);

} // namespace ReviewSections
