// The stock module's part in the workstation records: the item cache kept
// current, the totals announced after a ledger line, and the follow-up rows
// of this workstation's own records (prescriptions, requisitions, purchases).
#pragma once

#include "bus.h"

#include <QString>

class CStoreCache;

namespace StoreNetRecords {

// The record's payload as text up to the first NUL (from offset on).
QString PayloadText(const NET_RECORD &record, uint32_t offset = 0, uint32_t size = NET_RECORD_MAX_LEN);

// False when the record should go no further (the views are not told).
bool Handle(PFN_BUS_SEND busSend, CStoreCache &cache, const NET_RECORD &record, bool echo);

} // namespace StoreNetRecords
