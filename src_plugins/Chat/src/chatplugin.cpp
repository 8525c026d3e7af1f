// Entry of the chat module: binds its handlers to the bus, in the order the
// host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)       registers the term class of the preset phrases; never refuses
//   PM_USER_LOGIN (602)    adds the menu-bar button, makes the hidden message window
//   PM_USER_LOGOUT (603)   the message window goes, with its private windows
//   PM_HOST_COMMAND (4)    a = command (1: show the message window), b = owner
//   PM_NET_RECEIVED (515)  a = record, b = 1 for this workstation's own echo
#include "busentry.h"
#include "chatmodule.h"

#include <memory>

namespace {

std::unique_ptr<CChatModule> module;   // destroyed when the library is unloaded

using M = CChatModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_USER_LOGOUT, &M::OnUserLogout>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
