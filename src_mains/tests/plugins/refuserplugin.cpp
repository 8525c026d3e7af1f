// A module whose start-up fails: it clears the PM_HOST_INIT flag.
#include "bus.h"
#include "testprobe.h"

namespace {
int pings = 0;
// The second argument points to the flag byte of the start; writing 0 there refuses it.
void OnInit(intptr_t, intptr_t b) { *reinterpret_cast<uint8_t *>(b) = 0; }
void OnPing(intptr_t, intptr_t) { ++pings; }
// The added 1000 shows who answered: after one ping this module would say 1001 where the recorder
// says 1.
void OnPingCount(intptr_t, intptr_t b) { *reinterpret_cast<int *>(b) = 1000 + pings; }
void OnExit(intptr_t, intptr_t) { ++pings; }
} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnInit));
    busRegister(PM_HOST_INIT, self, OnInit);
    busRegister(TEST_MSG_PING, self, OnPing);
    busRegister(TEST_MSG_PING_COUNT, self, OnPingCount);
    busRegister(PM_HOST_EXIT, self, OnExit);
}
