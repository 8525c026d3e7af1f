// Entry of the report centre: binds its handlers to the bus and passes each
// message to the module object.
//   PM_HOST_INIT (1)      registers right 822 "报表中心"
//   PM_USER_LOGIN (602)   with the right, adds the group tab "报表中心"
//   PM_HOST_COMMAND (4)   nothing: the module has no menu buttons
#include "busentry.h"
#include "castorelmodule.h"

#include <memory>

namespace {

std::unique_ptr<CCastorelModule> module;   // destroyed when the library is unloaded

using M = CCastorelModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
