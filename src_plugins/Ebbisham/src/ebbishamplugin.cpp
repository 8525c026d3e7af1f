// Entry of the term dictionary: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)             registers right 610 and table term; never refuses
//   PM_USER_LOGIN (602)          adds the "词语维护" menu button
//   PM_HOST_COMMAND (4)          a = command (2), b = owner module
//   PM_TERM_REGISTER_CLASS (625) a = const TERM_CLASS*, copied
//   PM_TERM_OPEN_EDITOR (626)    the maintenance dialog, behind right 610
//   PM_TERM_LIST (627)           a = class id, b = TERM_LIST* appended to, never cleared
//   PM_TERM_GET_NAME (628)       a = const char* term id, b = QString* out ("" when unknown)
//   PM_TABLE_UPGRADE (550)       a = const char* table, b = int32_t* version in and out
#include "termmodule.h"

#include <memory>

namespace {

std::unique_ptr<CTermModule> module;   // destroyed when the library is unloaded

void OnHostInit(intptr_t, intptr_t) { module->OnHostInit(); }
void OnUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnRegisterClass(intptr_t a, intptr_t) { module->OnRegisterClass(BusArgA<PM_TERM_REGISTER_CLASS>(a)); }
void OnOpenEditor(intptr_t, intptr_t) { module->OnOpenEditor(); }
void OnList(intptr_t a, intptr_t b) { module->OnList(BusArgA<PM_TERM_LIST>(a), BusArgB<PM_TERM_LIST>(b)); }
void OnGetName(intptr_t a, intptr_t b)
{
    module->OnGetName(BusArgA<PM_TERM_GET_NAME>(a), BusArgB<PM_TERM_GET_NAME>(b));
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
        module = std::make_unique<CTermModule>(busSend, self);
    busRegister(PM_HOST_INIT, self, &OnHostInit);
    busRegister(PM_USER_LOGIN, self, &OnUserLogin);
    busRegister(PM_HOST_COMMAND, self, &OnHostCommand);
    busRegister(PM_TERM_REGISTER_CLASS, self, &OnRegisterClass);
    busRegister(PM_TERM_OPEN_EDITOR, self, &OnOpenEditor);
    busRegister(PM_TERM_LIST, self, &OnList);
    busRegister(PM_TERM_GET_NAME, self, &OnGetName);
    busRegister(PM_TABLE_UPGRADE, self, &OnTableUpgrade);
}
