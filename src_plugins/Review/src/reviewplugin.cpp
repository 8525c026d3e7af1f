// Entry of the revisits module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)          registers rights, phrase classes, search page, tables; never refuses
//   PM_NET_RECEIVED (515)     a = NET_RECORD*, b = 1 for this workstation's echo
//   PM_USER_LOGIN (602)       reminder tab and the menu buttons "回访信息" and "回访统计"
//   PM_HOST_COMMAND (4)       a = command (1: the list, 2: satisfaction statistics), b = owner
//   PM_REVIEW_NEW (8321)      a = REVIEW_REQUEST*: the record dialog for a new revisit
//   PM_SEARCH_RUN_PAGE (660)  a = page, b = int32_t* page number, decreased by one
//   PM_PATIENT_CHANGED (82)   the open list follows the patient
//   PM_REMIND_FILL_TAB (8352) a = grid, b = tab name "今日回访"
//   PM_PATIENT_DELETING (83)  a = patient id: his revisits go
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
//   PM_STAFF_REPLACED (8234)  a = 1, b = STAFF_REPLACEMENT*
#include "busentry.h"
#include "reviewmodule.h"

#include <memory>

namespace {

std::unique_ptr<CReviewModule> module;   // destroyed when the library is unloaded

using M = CReviewModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_REVIEW_NEW, &M::OnReviewNew>(),
    BusOn<PM_SEARCH_RUN_PAGE, &M::OnSearchRunPage>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_REMIND_FILL_TAB, &M::OnRemindFillTab>(),
    BusOn<PM_PATIENT_DELETING, &M::OnPatientDeleting>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_REPLACED, &M::OnStaffReplaced>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
