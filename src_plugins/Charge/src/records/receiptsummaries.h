// Every summary kept of the receipts and their lines: what a change of
// receipts (their repair, a bulk change) keeps.
#pragma once

#include "keptsummary.h"

#include <vector>

namespace ReceiptSummaries {

const std::vector<const KeptSummary::Definition *> &All();

} // namespace ReceiptSummaries
