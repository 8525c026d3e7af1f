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

// PM_CARD_FORGET_RECEIPTS: the item uses written against receipts that go
// with their deleted patient, on the caller's connection. The cards'
// operations stay: they are the cards' own history.
void ForgetReceipts(CARD_RECEIPTS_FORGET *request, intptr_t);

} // namespace CardVoid
