// A voided receipt gives back what it took from member cards: every card
// operation it caused is reversed by a "作废补款" row under the counter-
// receipt, and its promotion uses are released.
#pragma once

#include "bus.h"
#include "plancache.h"

namespace CardVoid {

// PM_CARD_VOID_RECEIPT: *done 1 when handled (0 only without a connection).
// A second void of the same receipt reverses nothing and counts nothing again.
void Run(PFN_BUS_SEND busSend, CPlanCache &cache, const CARD_VOID *request, int32_t *done);

} // namespace CardVoid
