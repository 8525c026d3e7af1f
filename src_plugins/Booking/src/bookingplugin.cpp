// Entry of the appointment module: binds its handlers to the bus and passes
// each message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)             b = uint8_t* proceed flag, cleared when no XML document can be had
//   PM_USER_LOGIN (602)          reminder tabs, menu-bar buttons, the head office's branch fields
//   PM_NET_RECEIVED (515)        a = NET_RECORD*, b = 1 for this workstation's own echo
//   PM_HOST_COMMAND (4)          a = command, b = owner
//   PM_PATIENT_DELETING (83)     a = const char* patient id
//   PM_PATIENT_CHANGED (82)      the current patient changed
//   PM_REMIND_FILL_TAB (8352)    a = CGridCtrl*, b = const char* tab name
//   PM_BOOKING_NEW (8432)        a = const char* mobile or 0, b = QString* name of the saved appointment, "" on cancel
//   PM_BOOKING_ITEM_NAMES (8433) a = const char* tag list, b = QString* names
//   PM_TABLE_UPGRADE (550)       a = const char* table, b = int32_t* version in and out
//   PM_STAFF_REPLACED (8234)     a = 1, b = STAFF_REPLACEMENT*
//   PM_SMS_EDIT_TASK (8292)     a = SMS_TASK* or 0 for a new task, b = its kind
//   PM_SMS_RUN_TASK (8294)      a = SMS_TASK*, b = 0; on the sender thread
//   PM_TABLE_MAINTAIN (552)      the repair pass, on the repair thread
#include "bookingmodule.h"

#include <QString>

#include <memory>

namespace {

std::unique_ptr<CBookingModule> module; // destroyed when the library is unloaded

void InitBookingPlugin(intptr_t, intptr_t b) { module->OnHostInit(BusArgB<PM_HOST_INIT>(b)); }
void AddBookingNavigation(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunBookingCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void ReceiveBookingRecord(intptr_t a, intptr_t b)
{
    module->OnNetReceived(BusArgA<PM_NET_RECEIVED>(a), BusArgB<PM_NET_RECEIVED>(b) != 0);
}
void TakeCurrentPatient(intptr_t, intptr_t) { module->OnPatientChanged(); }
void DeletePatientBookings(intptr_t a, intptr_t) { module->OnPatientDeleting(BusArgA<PM_PATIENT_DELETING>(a)); }
void FillBookingRemindTab(intptr_t a, intptr_t b)
{
    module->OnRemindFillTab(BusArgA<PM_REMIND_FILL_TAB>(a), BusArgB<PM_REMIND_FILL_TAB>(b));
}
void BookAppointment(intptr_t a, intptr_t b)
{
    module->OnBookingNew(BusArgA<PM_BOOKING_NEW>(a), BusArgB<PM_BOOKING_NEW>(b));
}
void NameBookingItems(intptr_t a, intptr_t b)
{
    module->OnItemNames(BusArgA<PM_BOOKING_ITEM_NAMES>(a), BusArgB<PM_BOOKING_ITEM_NAMES>(b));
}
void UpgradeBookingTables(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}
void ReplaceBookingStaff(intptr_t a, intptr_t b)
{
    module->OnStaffReplaced(BusArgA<PM_STAFF_REPLACED>(a), BusArgB<PM_STAFF_REPLACED>(b));
}
void EditBookingSmsTask(intptr_t a, intptr_t b)
{
    module->OnSmsEditTask(BusArgA<PM_SMS_EDIT_TASK>(a), BusArgB<PM_SMS_EDIT_TASK>(b));
}
void RunBookingSmsTask(intptr_t a, intptr_t) { module->OnSmsRunTask(BusArgA<PM_SMS_RUN_TASK>(a)); }
void RepairBookingTables(intptr_t, intptr_t) { module->OnTableMaintain(); }

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitBookingPlugin));
    if (!module)
        module = std::make_unique<CBookingModule>(busSend, self);
    busRegister(PM_HOST_INIT, self, &InitBookingPlugin);
    busRegister(PM_USER_LOGIN, self, &AddBookingNavigation);
    busRegister(PM_NET_RECEIVED, self, &ReceiveBookingRecord);
    busRegister(PM_HOST_COMMAND, self, &RunBookingCommand);
    busRegister(PM_PATIENT_DELETING, self, &DeletePatientBookings);
    busRegister(PM_PATIENT_CHANGED, self, &TakeCurrentPatient);
    busRegister(PM_REMIND_FILL_TAB, self, &FillBookingRemindTab);
    busRegister(PM_BOOKING_NEW, self, &BookAppointment);
    busRegister(PM_BOOKING_ITEM_NAMES, self, &NameBookingItems);
    busRegister(PM_TABLE_UPGRADE, self, &UpgradeBookingTables);
    busRegister(PM_STAFF_REPLACED, self, &ReplaceBookingStaff);
    busRegister(PM_SMS_EDIT_TASK, self, &EditBookingSmsTask);
    busRegister(PM_SMS_RUN_TASK, self, &RunBookingSmsTask);
    busRegister(PM_TABLE_MAINTAIN, self, &RepairBookingTables);
}
