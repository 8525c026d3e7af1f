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
#include "busentry.h"
#include "treatmentmodule.h"

#include <memory>

namespace {

std::unique_ptr<CTreatmentModule> module;   // destroyed when the library is unloaded

using M = CTreatmentModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_PATIENT_DELETING, &M::OnPatientDeleting>(),
    BusOn<PM_SEARCH_RUN_PAGE, &M::OnSearchRun>(),
    BusOn<PM_STAT_QUERY_ANNUAL, &M::OnStatQuery>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_REPLACED, &M::OnStaffReplaced>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
