// The stock module's query windows in the host: the doctors' stores, the
// sheet list and the patient drug list as views, the supplier statistic and
// the expiry query as dialogs, the prescriptions view, the requisition list;
// and what the open views are told.
#pragma once

#include "bus.h"
#include "storecontext.h"

namespace StoreQueryWindows {

// Opens the window of the command; false when the command has none here.
bool Open(const StoreContext &context, int command);
// A workstation record for the open views.
void PassNetRecord(PFN_BUS_SEND busSend, const NET_RECORD &record, bool echo);
// The current patient changed.
void RefreshPatientViews(PFN_BUS_SEND busSend);

} // namespace StoreQueryWindows
