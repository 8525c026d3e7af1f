// Entry of the stock module: binds its handlers to the bus, in the order the
// host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)            b = uint8_t* proceed flag, left set
//   PM_NET_RECEIVED (515)       a = const NET_RECORD*, b = 1 for this workstation's own echo
//   PM_USER_LOGIN (602)         the group tab, reminder tabs and menu-bar buttons
//   PM_HOST_COMMAND (4)         a = command, b = owner
//   PM_REMIND_FILL_TAB (8352)   a = CGridCtrl*, b = const char* tab name
//   PM_PATIENT_CHANGED (82)     refreshes the patient-bound views
//   PM_TABLE_UPGRADE (550)      a = const char* table, b = int32_t* version in and out
//   PM_STAFF_REPLACED (8234)    a = 1, b = STAFF_REPLACEMENT*
//   PM_TABLE_MAINTAIN (552)     the repair pass, on the repair thread
#include "busentry.h"
#include "storemodule.h"

#include <memory>

namespace {

std::unique_ptr<CStoreModule> module;   // destroyed when the library is unloaded

using M = CStoreModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_REMIND_FILL_TAB, &M::OnRemindFillTab>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_REPLACED, &M::OnStaffReplaced>(),
    BusOn<PM_TABLE_MAINTAIN, &M::OnTableMaintain>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
