// A module's share of a worker's replacement (PM_STAFF_REPLACED): its rows of
// the old worker rewritten through the shared wait, all of them or none, and
// a module whose rows stay named to the staff window, which offers to replace
// again.
#pragma once

#include "bus.h"

#include <QString>

#include <functional>

namespace StaffReplacement {

// rewrite runs on a worker (no widgets); true when the module's rows moved.
void Follow(PFN_BUS_SEND busSend, const STAFF_REPLACEMENT &replacement, const QString &moduleName,
            const std::function<bool(const QString &oldId, const QString &newId)> &rewrite);

} // namespace StaffReplacement
