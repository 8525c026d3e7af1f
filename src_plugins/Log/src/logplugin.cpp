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
#include "logmodule.h"

#include <memory>

namespace {

std::unique_ptr<CLogModule> module;   // destroyed when the library is unloaded

void OnHostInit(intptr_t, intptr_t) { module->OnHostInit(); }
void OnHostExit(intptr_t, intptr_t) { module->OnHostExit(); }
void OnUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnLogWrite(intptr_t a, intptr_t b)
{
    module->OnLogWrite(BusArgA<PM_LOG_WRITE>(a), BusArgB<PM_LOG_WRITE>(b));
}
void OnShowObject(intptr_t a, intptr_t)
{
    module->OnShowObject(BusArgA<PM_LOG_SHOW_OBJECT>(a));
}
void OnTableUpgrade(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    if (!module)
        module = std::make_unique<CLogModule>(busSend, self);
    busRegister(PM_HOST_INIT, self, &OnHostInit);
    busRegister(PM_HOST_EXIT, self, &OnHostExit);
    busRegister(PM_USER_LOGIN, self, &OnUserLogin);
    busRegister(PM_HOST_COMMAND, self, &OnHostCommand);
    busRegister(PM_LOG_WRITE, self, &OnLogWrite);
    busRegister(PM_LOG_SHOW_OBJECT, self, &OnShowObject);
    busRegister(PM_TABLE_UPGRADE, self, &OnTableUpgrade);
}
