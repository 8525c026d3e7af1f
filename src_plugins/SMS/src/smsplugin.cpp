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
#include "smsmodule.h"

#include <memory>

namespace {

std::unique_ptr<CSmsModule> module;   // destroyed when the library is unloaded

void InitSms(intptr_t, intptr_t b) { module->OnHostInit(Arg<uint8_t>(b)); }
void ExitSms(intptr_t, intptr_t) { module->OnHostExit(); }
void OfferSmsButton(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunSmsCommand(intptr_t a, intptr_t b) { module->OnHostCommand(static_cast<int>(a), Arg<void>(b)); }
void ReceiveRecord(intptr_t a, intptr_t b) { module->OnNetReceived(Arg<const NET_RECORD>(a), b != 0); }
void Compose(intptr_t a, intptr_t b) { module->Compose(Arg<const SMS_RECIPIENT>(a), Arg<const char>(b)); }
void ComposeAt(intptr_t a, intptr_t b) { module->ComposeAt(Arg<const SMS_RECIPIENT>(a), Arg<const SMS_COMPOSE_TEXT>(b)); }
void ComposeChoice(intptr_t a, intptr_t b) { module->ComposeChoice(Arg<const SMS_RECIPIENT>(a), Arg<const SMS_CHOICE_TEXT>(b)); }
void Queue(intptr_t a, intptr_t b) { module->Queue(Arg<const SMS_RECIPIENT>(a), Arg<const SMS_TEXT>(b)); }
void RegisterKind(intptr_t, intptr_t b) { module->RegisterKind(Arg<const SMS_TASK_KIND>(b)); }
void SaveTask(intptr_t a, intptr_t b) { module->SaveTask(Arg<SMS_TASK>(a), b != 0); }
void FindTask(intptr_t a, intptr_t b) { module->FindTask(static_cast<int>(a), Arg<SMS_TASK *>(b)); }
void UpgradeSmsTables(intptr_t a, intptr_t b) { module->OnTableUpgrade(Arg<const char>(a), Arg<int32_t>(b)); }

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &InitSms},
    {PM_HOST_EXIT, &ExitSms},
    {PM_USER_LOGIN, &OfferSmsButton},
    {PM_HOST_COMMAND, &RunSmsCommand},
    {PM_NET_RECEIVED, &ReceiveRecord},
    {PM_SMS_COMPOSE, &Compose},
    {PM_SMS_COMPOSE_AT, &ComposeAt},
    {PM_SMS_COMPOSE_CHOICE, &ComposeChoice},
    {PM_SMS_QUEUE, &Queue},
    {PM_SMS_REGISTER_TASK_KIND, &RegisterKind},
    {PM_SMS_SAVE_TASK, &SaveTask},
    {PM_SMS_FIND_TASK, &FindTask},
    {PM_TABLE_UPGRADE, &UpgradeSmsTables},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitSms));
    if (!module)
        module = std::make_unique<CSmsModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
