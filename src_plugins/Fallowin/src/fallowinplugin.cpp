// Entry of the combined search module: binds its handlers to the bus, in the
// order the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)              registers right 100; never refuses
//   PM_USER_LOGIN (602)           adds the menu-bar button "综合查询"
//   PM_HOST_COMMAND (4)           a = command (1: open the window), b = owner
//   PM_SEARCH_OPEN (657)          opens the window
//   PM_SEARCH_REGISTER_PAGE (658) a = const SEARCH_PAGE*, copied; null is ignored
//   PM_SEARCH_GET_GRID (659)      b = CGridCtrl** out: the results grid, null before the window exists
#include "busentry.h"
#include "searchmodule.h"

#include <memory>

namespace {

std::unique_ptr<CSearchModule> module;   // destroyed when the library is unloaded

using M = CSearchModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_SEARCH_OPEN, &M::Open>(),
    BusOn<PM_SEARCH_REGISTER_PAGE, &M::RegisterPage>(),
    BusOn<PM_SEARCH_GET_GRID, &M::AnswerGrid>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
