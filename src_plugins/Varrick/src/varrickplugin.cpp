// Entry of the table registry module: binds its handlers to the bus and
// passes each message to the module object. Arguments of the messages served:
//   PM_HOST_START (3)            upgrade run; the proceed value is left alone
//   PM_TABLE_REGISTER (544)      a = TABLE_DESC*, kept and deleted by the registry
//   PM_TABLE_GET_LIST (545)      b = intptr_t* out: const TABLE_DESC_LIST* (std::vector<TABLE_DESC*>)
//   PM_TABLE_FIND_BY_NAME (546)  a = const char* table (letter case ignored), b = TABLE_DESC** out
//   PM_TABLE_FIND_BY_CODE (547)  a = NET_ code, b = TABLE_DESC** out
//   PM_USER_LOGIN (602)          adds the menu-bar button of the data manager
//   PM_HOST_COMMAND (4)          a = command, b = owner; command 1 opens the data manager
//   PM_TABLE_EXPORT_PATIENTS (554) a = const QStringList* patient ids (null: nothing), b unused;
//                                returns when the wizard and the export are done
//   PM_TABLE_PROGRESS (553)      a = const char* line for the data manager's log (any thread), b unused
//   PM_HOST_EXIT (2)             waits for the maintenance runs, then deletes every descriptor
#include "busentry.h"
#include "varrickmodule.h"

#include <memory>

namespace {

std::unique_ptr<CVarrickModule> module;   // destroyed when the library is unloaded

using M = CVarrickModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_START, &M::OnHostStart>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_TABLE_EXPORT_PATIENTS, &M::OnExportPatients>(),
    BusOn<PM_TABLE_PROGRESS, &M::OnTableProgress>(),
    BusOn<PM_TABLE_REGISTER, &M::OnTableRegister>(),
    BusOn<PM_TABLE_GET_LIST, &M::OnTableGetList>(),
    BusOn<PM_TABLE_FIND_BY_NAME, &M::OnTableFindByName>(),
    BusOn<PM_TABLE_FIND_BY_CODE, &M::OnTableFindByCode>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
