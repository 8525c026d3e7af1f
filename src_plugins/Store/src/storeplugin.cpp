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
#include "storemodule.h"

#include <memory>

namespace {

std::unique_ptr<CStoreModule> module;   // destroyed when the library is unloaded

void OnStoreHostInit(intptr_t, intptr_t b) { module->OnHostInit(BusArgB<PM_HOST_INIT>(b)); }
void OnStoreNetReceived(intptr_t a, intptr_t b)
{
    module->OnNetReceived(BusArgA<PM_NET_RECEIVED>(a), BusArgB<PM_NET_RECEIVED>(b) != 0);
}
void OnStoreUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnStoreCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnStoreRemindFillTab(intptr_t a, intptr_t b)
{
    module->OnRemindFillTab(BusArgA<PM_REMIND_FILL_TAB>(a), BusArgB<PM_REMIND_FILL_TAB>(b));
}
void OnStorePatientChanged(intptr_t, intptr_t) { module->OnPatientChanged(); }
void OnStoreTableUpgrade(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}
void OnStoreStaffReplaced(intptr_t a, intptr_t b)
{
    module->OnStaffReplaced(BusArgA<PM_STAFF_REPLACED>(a), BusArgB<PM_STAFF_REPLACED>(b));
}
void RepairStockQuantities(intptr_t, intptr_t) { module->OnTableMaintain(); }

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &OnStoreHostInit},
    {PM_NET_RECEIVED, &OnStoreNetReceived},
    {PM_USER_LOGIN, &OnStoreUserLogin},
    {PM_HOST_COMMAND, &OnStoreCommand},
    {PM_REMIND_FILL_TAB, &OnStoreRemindFillTab},
    {PM_PATIENT_CHANGED, &OnStorePatientChanged},
    {PM_TABLE_UPGRADE, &OnStoreTableUpgrade},
    {PM_STAFF_REPLACED, &OnStoreStaffReplaced},
    {PM_TABLE_MAINTAIN, &RepairStockQuantities},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnStoreHostInit));
    if (!module)
        module = std::make_unique<CStoreModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
