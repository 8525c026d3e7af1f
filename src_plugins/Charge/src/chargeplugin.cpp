// Entry of the charge module: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)          b = uint8_t* proceed flag, cleared when no XML document can be had
//   PM_USER_LOGIN (602)       adds the menu-bar entries, reloads the user's item rights
//   PM_HOST_COMMAND (4)       a = command, b = owner
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
#include "chargemodule.h"

#include <memory>

namespace {

std::unique_ptr<CChargeModule> module;   // destroyed when the library is unloaded

void InitChargePlugin(intptr_t, intptr_t b) { module->OnHostInit(reinterpret_cast<uint8_t *>(b)); }
void AddChargeNavigation(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunChargeCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(static_cast<int>(a), reinterpret_cast<MODULE_HANDLE>(b));
}
void UpgradeChargeTables(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(reinterpret_cast<const char *>(a), reinterpret_cast<int32_t *>(b));
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitChargePlugin));
    if (!module)
        module = std::make_unique<CChargeModule>(busSend, self);
    busRegister(PM_HOST_INIT, self, &InitChargePlugin);
    busRegister(PM_USER_LOGIN, self, &AddChargeNavigation);
    busRegister(PM_HOST_COMMAND, self, &RunChargeCommand);
    busRegister(PM_TABLE_UPGRADE, self, &UpgradeChargeTables);
}
