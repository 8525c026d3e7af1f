// Entry of the front-desk consultations module: binds its handlers to the
// bus, in the order the host expects them, and passes each message to the
// module object. Arguments of the messages served:
//   PM_HOST_INIT (1)          registers right 300 and table consult; never refuses
//   PM_USER_LOGIN (602)       the reminder tab "拜访咨询" for a user holding right 300, the button "导医咨询"
//   PM_NET_RECEIVED (515)     a = record, b = 1 for the own echo: to the open view
//   PM_HOST_COMMAND (4)       a = 1, b = this module: opens the view
//   PM_SEARCH_RUN_PAGE (660)  a = page, b = page number in and out: the page "咨询记录查询"
//   PM_SEARCH_PAGE_SHOWN (661) b = page: its lists fetched again
//   PM_PATIENT_CHANGED (82)   the open view follows the current patient
//   PM_PATIENT_DELETING (83)  a = patient id: his consultations go
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
//   PM_STAFF_REPLACED (8234)  a = 1, b = STAFF_REPLACEMENT*: doctors only
//   PM_REMIND_FILL_TAB (8352) a = grid, b = tab name "拜访咨询"
#include "busentry.h"
#include "consultmodule.h"

#include <memory>

namespace {

std::unique_ptr<CConsultModule> module;   // destroyed when the library is unloaded

using M = CConsultModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_SEARCH_RUN_PAGE, &M::OnSearchRunPage>(),
    BusOn<PM_SEARCH_PAGE_SHOWN, &M::OnSearchPageShown>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_PATIENT_DELETING, &M::OnPatientDeleting>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_REPLACED, &M::OnStaffReplaced>(),
    BusOn<PM_REMIND_FILL_TAB, &M::OnRemindFillTab>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
