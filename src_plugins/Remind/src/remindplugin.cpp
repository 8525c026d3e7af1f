// Entry of the reminder module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)               reads the default tab, registers right 2; never refuses
//   PM_USER_LOGIN (602)            adds the menu-bar button, opens the window for a user with right 2
//   PM_USER_LOGOUT (603)           the window goes, then the tab list
//   PM_HOST_COMMAND (4)            a = command (1: show and refresh the window), b = owner
//   PM_REMIND_REGISTER_TAB (8353)  a = const char* tab name, copied; null is ignored
#include "busentry.h"
#include "remindmodule.h"

#include <memory>

namespace {

std::unique_ptr<CRemindModule> module;   // destroyed when the library is unloaded

using M = CRemindModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_USER_LOGOUT, &M::OnUserLogout>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_REMIND_REGISTER_TAB, &M::RegisterTab>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
