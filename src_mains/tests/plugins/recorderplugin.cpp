// A module that starts normally and counts what reaches it.
#include "bus.h"
#include "testprobe.h"

namespace {
// These counters belong to the library and not to one load of it, so a module loaded twice adds
// both registrations into the same numbers.
int pings = 0;
int exits = 0;
void OnInit(intptr_t, intptr_t) {}
void OnExit(intptr_t, intptr_t) { ++exits; }
void OnPing(intptr_t, intptr_t) { ++pings; }
void OnPingCount(intptr_t, intptr_t b) { *reinterpret_cast<int *>(b) = pings; }
void OnExitCount(intptr_t, intptr_t b) { *reinterpret_cast<int *>(b) = exits; }
} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND)
{
    // An address inside this library identifies it as the owner of the handlers below.
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnInit));
    busRegister(PM_HOST_INIT, self, OnInit);
    busRegister(PM_HOST_EXIT, self, OnExit);
    busRegister(TEST_MSG_PING, self, OnPing);
    busRegister(TEST_MSG_PING_COUNT, self, OnPingCount);
    busRegister(TEST_MSG_EXIT_COUNT, self, OnExitCount);
}
