// Entry of the daily registers module: binds its handlers to the bus, in the
// order the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)          registers tables, term classes 32 and 33, rights 682 and 683; never refuses
//   PM_USER_LOGIN (602)       adds the "器械维修" and "消毒登记" menu entries
//   PM_HOST_COMMAND (4)       a = command (1: repair register, 2: disinfection register), b = owner
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
#include "wendricmodule.h"

#include <memory>

namespace {

std::unique_ptr<CWendricModule> module;   // destroyed when the library is unloaded

void InitRegisters(intptr_t, intptr_t) { module->OnHostInit(); }
void AddRegisterEntries(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunRegisterCommand(intptr_t a, intptr_t b) { module->OnHostCommand(static_cast<int>(a), Arg<void>(b)); }
void UpgradeRegisterTables(intptr_t a, intptr_t b) { module->OnTableUpgrade(Arg<const char>(a), Arg<int32_t>(b)); }

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &InitRegisters},
    {PM_USER_LOGIN, &AddRegisterEntries},
    {PM_HOST_COMMAND, &RunRegisterCommand},
    {PM_TABLE_UPGRADE, &UpgradeRegisterTables},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitRegisters));
    if (!module)
        module = std::make_unique<CWendricModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
