// Entry of the annual statistics module: binds its handlers to the bus, in
// the order the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)               registers right 606; never refuses
//   PM_USER_LOGIN (602)            adds the button "年度统计" under "经营分析"
//   PM_HOST_COMMAND (4)            a = command (1: open the window), b = owner
//   PM_STAT_OPEN_ANNUAL (689)      opens the window (a, b unused)
//   PM_STAT_REGISTER_KIND (690)    a = const STAT_KIND*, copied; null is ignored
// Sent: PM_STAT_QUERY_ANNUAL (691) to the owner of the chosen kind.
#include "annualmodule.h"
#include "busentry.h"

#include <memory>

namespace {

std::unique_ptr<CAnnualModule> module;   // destroyed when the library is unloaded

using M = CAnnualModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_STAT_OPEN_ANNUAL, &M::Open>(),
    BusOn<PM_STAT_REGISTER_KIND, &M::RegisterKind>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
