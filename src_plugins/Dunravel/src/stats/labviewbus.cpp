// See labviewbus.h.
#include "labviewbus.h"

namespace {

// Keeps one bus pointer, null until set, which views read when constructed.
PFN_BUS_SEND labViewBus = nullptr;

} // namespace

void SetLabViewBus(PFN_BUS_SEND busSend)
{
    labViewBus = busSend;
}

PFN_BUS_SEND LabViewBus()
{
    return labViewBus;
}
