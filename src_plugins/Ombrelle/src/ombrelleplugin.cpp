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
#include "busentry.h"
#include "ombrellemodule.h"

#include <memory>

namespace {

std::unique_ptr<COmbrelleModule> module;   // destroyed when the library is unloaded

using M = COmbrelleModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_PRINT_REGISTER_KIND, &M::OnRegisterKind>(),
    BusOn<PM_PRINT_DOCUMENT, &M::OnPrintDocument>(),
    BusOn<PM_PRINT_BATCH, &M::OnPrintBatch>(),
    BusOn<PM_PRINT_NEW_DATA_FILE, &M::OnNewDataFile>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
