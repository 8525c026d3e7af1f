// Entry of the print module: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)              b = uint8_t* proceed flag, never cleared
//   PM_HOST_EXIT (2)              deletes the grid engine
//   PM_USER_LOGIN (602)           adds the menu-bar button "打印设置"
//   PM_HOST_COMMAND (4)           a = command, b = owner
//   PM_PRINT_REGISTER_KIND (704)  a = const char* kind
//   PM_PRINT_DOCUMENT (705)       a = PRINT_JOB*, b = 0 grid engine, 1 form printer
//   PM_PRINT_BATCH (707)          a = PRINT_BATCH*
//   PM_PRINT_NEW_DATA_FILE (706)  a = CXmlDomOpt*, b = QString* path out
#include "ombrellemodule.h"

#include <memory>

namespace {

std::unique_ptr<COmbrelleModule> module;   // destroyed when the library is unloaded

void InitPrint(intptr_t, intptr_t) { module->OnHostInit(); }
void ExitPrint(intptr_t, intptr_t) { module->OnHostExit(); }
void AddPrintNavigation(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunPrintCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void RegisterPrintKind(intptr_t a, intptr_t) { module->OnRegisterKind(BusArgA<PM_PRINT_REGISTER_KIND>(a)); }
void PrintDocument(intptr_t a, intptr_t b)
{
    module->OnPrintDocument(BusArgA<PM_PRINT_DOCUMENT>(a), BusArgB<PM_PRINT_DOCUMENT>(b));
}
void PrintBatch(intptr_t a, intptr_t) { module->OnPrintBatch(BusArgA<PM_PRINT_BATCH>(a)); }
void NewDataFile(intptr_t a, intptr_t b)
{
    module->OnNewDataFile(BusArgA<PM_PRINT_NEW_DATA_FILE>(a), BusArgB<PM_PRINT_NEW_DATA_FILE>(b));
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitPrint));
    if (!module)
        module = std::make_unique<COmbrelleModule>(busSend, self);
    busRegister(PM_HOST_INIT, self, &InitPrint);
    busRegister(PM_HOST_EXIT, self, &ExitPrint);
    busRegister(PM_USER_LOGIN, self, &AddPrintNavigation);
    busRegister(PM_HOST_COMMAND, self, &RunPrintCommand);
    busRegister(PM_PRINT_REGISTER_KIND, self, &RegisterPrintKind);
    busRegister(PM_PRINT_DOCUMENT, self, &PrintDocument);
    busRegister(PM_PRINT_BATCH, self, &PrintBatch);
    busRegister(PM_PRINT_NEW_DATA_FILE, self, &NewDataFile);
}
