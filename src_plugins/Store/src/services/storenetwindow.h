// What the item master and the stock operation dialog offer the module while
// one of them is open: every workstation record reaches it first.
#pragma once

#include "bus.h"

class CStoreNetWindow {
public:
    virtual void OnNetRecord(const NET_RECORD &record, bool echo) = 0;

protected:
    ~CStoreNetWindow() = default;
};
