// Entry of the message module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)               b = uint8_t* proceed; registers right 680 and the two tables
//   PM_HOST_EXIT (2)               stops the sender thread, frees the tasks and templates
//   PM_USER_LOGIN (602)            adds the "短信管理" menu button
//   PM_HOST_COMMAND (4)            a = command (1: the main view), b = owner
//   PM_NET_RECEIVED (515)          a = const NET_RECORD*, b = 1 for this station's echo
//   PM_SMS_COMPOSE (8288)          a = const SMS_RECIPIENT* or 0, b = const char* salutation or 0
//   PM_SMS_COMPOSE_AT (8289)       a = const SMS_RECIPIENT*, b = const SMS_COMPOSE_TEXT*
//   PM_SMS_COMPOSE_CHOICE (8296)   a = const SMS_RECIPIENT*, b = const SMS_CHOICE_TEXT* (the booking)
//   PM_SMS_QUEUE (8290)            a = const SMS_RECIPIENT*, b = const SMS_TEXT*; any thread
//   PM_SMS_REGISTER_TASK_KIND (8291) b = const SMS_TASK_KIND*, copied
//   PM_SMS_SAVE_TASK (8293)        a = SMS_TASK*, b = 1 a new'd task (kept or freed here)
//   PM_SMS_FIND_TASK (8295)        a = kind, b = SMS_TASK** out
//   PM_TABLE_UPGRADE (550)         a = const char* table, b = int32_t* version in and out
#include "busentry.h"
#include "smsmodule.h"

#include <memory>

namespace {

std::unique_ptr<CSmsModule> module;   // destroyed when the library is unloaded

using M = CSmsModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_SMS_COMPOSE, &M::Compose>(),
    BusOn<PM_SMS_COMPOSE_AT, &M::ComposeAt>(),
    BusOn<PM_SMS_COMPOSE_CHOICE, &M::ComposeChoice>(),
    BusOn<PM_SMS_QUEUE, &M::Queue>(),
    BusOn<PM_SMS_REGISTER_TASK_KIND, &M::RegisterKind>(),
    BusOn<PM_SMS_SAVE_TASK, &M::SaveTask>(),
    BusOn<PM_SMS_FIND_TASK, &M::FindTask>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
