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
#include "varrickmodule.h"

#include <memory>

namespace {

std::unique_ptr<CVarrickModule> module;   // destroyed when the library is unloaded

void OnHostStart(intptr_t, intptr_t) { module->OnHostStart(); }
void OnHostExit(intptr_t, intptr_t) { module->OnHostExit(); }
void OnUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnExportPatients(intptr_t a, intptr_t) { module->OnExportPatients(BusArgA<PM_TABLE_EXPORT_PATIENTS>(a)); }
void OnTableProgress(intptr_t a, intptr_t) { module->OnTableProgress(BusArgA<PM_TABLE_PROGRESS>(a)); }
void OnTableRegister(intptr_t a, intptr_t) { module->OnTableRegister(BusArgA<PM_TABLE_REGISTER>(a)); }
void OnTableGetList(intptr_t, intptr_t b) { module->OnTableGetList(BusArgB<PM_TABLE_GET_LIST>(b)); }
void OnTableFindByName(intptr_t a, intptr_t b)
{
    module->OnTableFindByName(BusArgA<PM_TABLE_FIND_BY_NAME>(a), BusArgB<PM_TABLE_FIND_BY_NAME>(b));
}
void OnTableFindByCode(intptr_t a, intptr_t b)
{
    const auto code = static_cast<uint16_t>(BusArgA<PM_TABLE_FIND_BY_CODE>(a));
    module->OnTableFindByCode(code, BusArgB<PM_TABLE_FIND_BY_CODE>(b));
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostStart));
    if (!module)
        module = std::make_unique<CVarrickModule>(busSend, self);
    busRegister(PM_HOST_START, self, &OnHostStart);
    busRegister(PM_USER_LOGIN, self, &OnUserLogin);
    busRegister(PM_HOST_COMMAND, self, &OnHostCommand);
    busRegister(PM_TABLE_EXPORT_PATIENTS, self, &OnExportPatients);
    busRegister(PM_TABLE_PROGRESS, self, &OnTableProgress);
    busRegister(PM_TABLE_REGISTER, self, &OnTableRegister);
    busRegister(PM_TABLE_GET_LIST, self, &OnTableGetList);
    busRegister(PM_TABLE_FIND_BY_NAME, self, &OnTableFindByName);
    busRegister(PM_TABLE_FIND_BY_CODE, self, &OnTableFindByCode);
    busRegister(PM_HOST_EXIT, self, &OnHostExit);
}
