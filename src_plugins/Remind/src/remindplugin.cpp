// Entry of the reminder module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)               reads the default tab, registers right 2; never refuses
//   PM_USER_LOGIN (602)            adds the menu-bar button, opens the window for a user with right 2
//   PM_USER_LOGOUT (603)           the window goes, then the tab list
//   PM_HOST_COMMAND (4)            a = command (1: show and refresh the window), b = owner
//   PM_REMIND_REGISTER_TAB (8353)  a = const char* tab name, copied; null is ignored
#include "remindmodule.h"

#include <memory>

namespace {

std::unique_ptr<CRemindModule> module;   // destroyed when the library is unloaded

void InitRemind(intptr_t, intptr_t) { module->OnHostInit(); }
void OpenAtLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void ForgetTabs(intptr_t, intptr_t) { module->OnUserLogout(); }
void RunRemindCommand(intptr_t a, intptr_t b) { module->OnHostCommand(static_cast<int>(a), Arg<void>(b)); }
void RegisterTab(intptr_t a, intptr_t) { module->RegisterTab(Arg<const char>(a)); }

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &InitRemind},
    {PM_USER_LOGIN, &OpenAtLogin},
    {PM_USER_LOGOUT, &ForgetTabs},
    {PM_HOST_COMMAND, &RunRemindCommand},
    {PM_REMIND_REGISTER_TAB, &RegisterTab},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitRemind));
    if (!module)
        module = std::make_unique<CRemindModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
