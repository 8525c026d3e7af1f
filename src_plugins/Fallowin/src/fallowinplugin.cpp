// Entry of the combined search module: binds its handlers to the bus, in the
// order the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)              registers right 100; never refuses
//   PM_USER_LOGIN (602)           adds the menu-bar button "综合查询"
//   PM_HOST_COMMAND (4)           a = command (1: open the window), b = owner
//   PM_SEARCH_OPEN (657)          opens the window
//   PM_SEARCH_REGISTER_PAGE (658) a = const SEARCH_PAGE*, copied; null is ignored
//   PM_SEARCH_GET_GRID (659)      b = CGridCtrl** out: the results grid, null before the window exists
#include "searchmodule.h"

#include <memory>

namespace {

std::unique_ptr<CSearchModule> module;   // destroyed when the library is unloaded

void InitSearch(intptr_t, intptr_t) { module->OnHostInit(); }
void AddSearchButton(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunSearchCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OpenSearch(intptr_t, intptr_t) { module->Open(); }
void RegisterPage(intptr_t a, intptr_t) { module->RegisterPage(BusArgA<PM_SEARCH_REGISTER_PAGE>(a)); }
void GetGrid(intptr_t, intptr_t b)
{
    if (CGridCtrl **grid = BusArgB<PM_SEARCH_GET_GRID>(b))
        *grid = module->Grid();
}

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &InitSearch},
    {PM_USER_LOGIN, &AddSearchButton},
    {PM_HOST_COMMAND, &RunSearchCommand},
    {PM_SEARCH_OPEN, &OpenSearch},
    {PM_SEARCH_REGISTER_PAGE, &RegisterPage},
    {PM_SEARCH_GET_GRID, &GetGrid},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitSearch));
    if (!module)
        module = std::make_unique<CSearchModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
