// Entry of the treatment module: binds its handlers to the bus, in the order
// the host calls them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)            b = int32_t* proceed, cleared when no XML document can be had
//   PM_NET_RECEIVED (515)       a = NET_RECORD*, b = 1 for this workstation's own echo
//   PM_USER_LOGIN (602)         adds the menu-bar entries
//   PM_HOST_COMMAND (4)         a = command, b = owner
//   PM_PATIENT_CHANGED (82)     the open record view follows the current patient
//   PM_PATIENT_DELETING (83)    a = const char* patient id: his records go with him
//   PM_SEARCH_RUN_PAGE (660)    a = page, b = int* page number
//   PM_STAT_QUERY_ANNUAL (691)  a = STAT_QUERY*, b = STAT_MONTH_ROWS*
//   PM_TABLE_UPGRADE (550)      a = const char* table, b = int32_t* version in and out
//   PM_STAFF_REPLACED (8234)    a = 1, b = STAFF_REPLACEMENT*
#include "treatmentmodule.h"

#include <memory>

namespace {

std::unique_ptr<CTreatmentModule> module;   // destroyed when the library is unloaded

void OnHostInit(intptr_t, intptr_t b) { module->OnHostInit(BusArgB<PM_HOST_INIT>(b)); }
void OnNetReceived(intptr_t a, intptr_t b)
{
    module->OnNetReceived(BusArgA<PM_NET_RECEIVED>(a), BusArgB<PM_NET_RECEIVED>(b) != 0);
}
void OnUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnPatientChanged(intptr_t, intptr_t) { module->OnPatientChanged(); }
void OnPatientDeleting(intptr_t a, intptr_t) { module->OnPatientDeleting(BusArgA<PM_PATIENT_DELETING>(a)); }
void OnSearchRun(intptr_t a, intptr_t b)
{
    module->OnSearchRun(BusArgA<PM_SEARCH_RUN_PAGE>(a), BusArgB<PM_SEARCH_RUN_PAGE>(b));
}
void OnStatQuery(intptr_t a, intptr_t b)
{
    module->OnStatQuery(BusArgA<PM_STAT_QUERY_ANNUAL>(a), BusArgB<PM_STAT_QUERY_ANNUAL>(b));
}
void OnTableUpgrade(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}
void OnStaffReplaced(intptr_t a, intptr_t b)
{
    module->OnStaffReplaced(BusArgA<PM_STAFF_REPLACED>(a), BusArgB<PM_STAFF_REPLACED>(b));
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    if (!module)
        module = std::make_unique<CTreatmentModule>(busSend, self);
    const struct {
        int id;
        PFN_BUS_HANDLER handler;
    } handlers[] = {
        {PM_HOST_INIT, OnHostInit},
        {PM_NET_RECEIVED, OnNetReceived},
        {PM_USER_LOGIN, OnUserLogin},
        {PM_HOST_COMMAND, OnHostCommand},
        {PM_PATIENT_CHANGED, OnPatientChanged},
        {PM_PATIENT_DELETING, OnPatientDeleting},
        {PM_SEARCH_RUN_PAGE, OnSearchRun},
        {PM_STAT_QUERY_ANNUAL, OnStatQuery},
        {PM_TABLE_UPGRADE, OnTableUpgrade},
        {PM_STAFF_REPLACED, OnStaffReplaced},
    };
    for (const auto &entry : handlers)
        busRegister(entry.id, self, entry.handler);
}
