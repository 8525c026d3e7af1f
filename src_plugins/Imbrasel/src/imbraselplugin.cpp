// Entry of the picture archive: binds its handlers to the bus.
//   PM_HOST_INIT (1)          registers table picture; never refuses
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
#include "busentry.h"
#include "imbraselmodule.h"

#include <memory>

namespace {

std::unique_ptr<CImbraselModule> module;

using M = CImbraselModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
