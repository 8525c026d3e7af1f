// Entry of the appointment module: binds its handlers to the bus and passes
// each message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)          b = int32_t* proceed flag; registers the tables
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
//   PM_TABLE_MAINTAIN (552)   the repair pass, on the repair thread
#include "bookingmodule.h"

#include <memory>

namespace {

std::unique_ptr<CBookingModule> module; // destroyed when the library is unloaded

void InitBookingPlugin(intptr_t, intptr_t b) { module->OnHostInit(reinterpret_cast<int32_t *>(b)); }
void UpgradeBookingTables(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(reinterpret_cast<const char *>(a), reinterpret_cast<int32_t *>(b));
}
void RepairBookingTables(intptr_t, intptr_t) { module->OnTableMaintain(); }

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitBookingPlugin));
    if (!module)
        module = std::make_unique<CBookingModule>(busSend, self);
    busRegister(PM_HOST_INIT, self, &InitBookingPlugin);
    busRegister(PM_TABLE_UPGRADE, self, &UpgradeBookingTables);
    busRegister(PM_TABLE_MAINTAIN, self, &RepairBookingTables);
}
