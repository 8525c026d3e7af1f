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
#include "busentry.h"

#include <QString>

#include <memory>

namespace {

std::unique_ptr<CBookingModule> module; // destroyed when the library is unloaded

using M = CBookingModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_PATIENT_DELETING, &M::OnPatientDeleting>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_REMIND_FILL_TAB, &M::OnRemindFillTab>(),
    BusOn<PM_BOOKING_NEW, &M::OnBookingNew>(),
    BusOn<PM_BOOKING_ITEM_NAMES, &M::OnItemNames>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_REPLACED, &M::OnStaffReplaced>(),
    BusOn<PM_SMS_EDIT_TASK, &M::OnSmsEditTask>(),
    BusOn<PM_SMS_RUN_TASK, &M::OnSmsRunTask>(),
    BusOn<PM_TABLE_MAINTAIN, &M::OnTableMaintain>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
