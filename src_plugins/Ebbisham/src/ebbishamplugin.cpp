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
#include "busentry.h"
#include "termmodule.h"

#include <memory>

namespace {

std::unique_ptr<CTermModule> module;   // destroyed when the library is unloaded

using M = CTermModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_TERM_REGISTER_CLASS, &M::OnRegisterClass>(),
    BusOn<PM_TERM_OPEN_EDITOR, &M::OnOpenEditor>(),
    BusOn<PM_TERM_LIST, &M::OnList>(),
    BusOn<PM_TERM_GET_NAME, &M::OnGetName>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
