// Entry of the daily registers module: binds its handlers to the bus, in the
// order the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)          registers tables, term classes 32 and 33, rights 682 and 683; never refuses
//   PM_USER_LOGIN (602)       adds the "器械维修" and "消毒登记" menu entries
//   PM_HOST_COMMAND (4)       a = command (1: repair register, 2: disinfection register), b = owner
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
#include "busentry.h"
#include "wendricmodule.h"

#include <memory>

namespace {

std::unique_ptr<CWendricModule> module;   // destroyed when the library is unloaded

using M = CWendricModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
