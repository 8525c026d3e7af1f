// Entry of the operation log module: binds its handlers to the bus and
// passes each message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)          registers rights 1201, 1202 and table operlog; never refuses
//   PM_HOST_EXIT (2)          gives the kept connection back
//   PM_USER_LOGIN (602)       adds the menu-bar button
//   PM_HOST_COMMAND (4)       a = command, b = owner; command 1 opens the query window
//   PM_LOG_WRITE (720)        a = LOG_RECORD*, b = const char* domain or null;
//                             a->objId becomes null when no row was written
//   PM_LOG_SHOW_OBJECT (721)  a = const char* row id (null: nothing), b unused;
//                             returns when the modal history window is closed
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int* version in and out
#include "busentry.h"
#include "logmodule.h"

#include <memory>

namespace {

std::unique_ptr<CLogModule> module;   // destroyed when the library is unloaded

using M = CLogModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_LOG_WRITE, &M::OnLogWrite>(),
    BusOn<PM_LOG_SHOW_OBJECT, &M::OnShowObject>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
