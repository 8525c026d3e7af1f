// What the stock windows share with their module: the bus, the caches and
// the slot of the open stock dialog (the one that hears workstation records
// first). The module gives its own; tests give theirs.
#pragma once

#include "bus.h"

class CStoreCache;
class CStoreNetWindow;

struct StoreContext {
    PFN_BUS_SEND busSend;
    CStoreCache &cache;
    CStoreNetWindow **openDialog;   // may be null
};
