// Entry of the lab-order module: binds its handlers to the bus and passes
// each message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)            registrations: statistic and print kinds, search pages, phrase classes, rights, settings page, tables
//   PM_USER_LOGIN (602)         the group "加工管理" and its buttons, "加工单" also in 常用功能
//   PM_HOST_COMMAND (4)         a = command (1 the order view "加工单", 3 catalogue, 5 stage statistics, 6 settlement), b = owner
//   PM_PATIENT_DELETING (83)    a = patient id, b = his name: his orders go with their steps
//   PM_STAT_QUERY_ANNUAL (691)  a = STAT_QUERY* (kind 1 of this module), b = STAT_MONTH_ROWS*
//   PM_TABLE_UPGRADE (550)      a = table, b = version in and out
//   PM_STAFF_REPLACED (8234)    a = 1, b = STAFF_REPLACEMENT*
//   PM_TABLE_MAINTAIN (552)     missing patient names, on the data manager's thread
//   PM_PATIENT_CHANGED (82)     the open order view follows the current patient
//   PM_NET_RECEIVED (515)       a = const NET_RECORD*, b = 1 for the own echo: order changes to the open view,
//                               another desk's catalogue change reloads the catalogue
//   PM_SEARCH_RUN_PAGE (660)    a = one of its search pages, b = int32_t* page number in and out
//   PM_SEARCH_PAGE_SHOWN (661)  b = the send-date page: its doctors again
//   PM_IMAGE_ACQUIRED (8241)    a = the module that asked, b = picture id: attached to the open order
#include "busentry.h"
#include "dunravelmodule.h"

#include <memory>

namespace {

std::unique_ptr<CDunravelModule> module;   // destroyed when the library is unloaded

using M = CDunravelModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_PATIENT_DELETING, &M::OnPatientDeleting>(),
    BusOn<PM_STAT_QUERY_ANNUAL, &M::OnStatQueryAnnual>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_REPLACED, &M::OnStaffReplaced>(),
    BusOn<PM_TABLE_MAINTAIN, &M::OnTableMaintain>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_IMAGE_ACQUIRED, &M::OnImageAcquired>(),
    BusOn<PM_SEARCH_RUN_PAGE, &M::OnSearchRunPage>(),
    BusOn<PM_SEARCH_PAGE_SHOWN, &M::OnSearchPageShown>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
