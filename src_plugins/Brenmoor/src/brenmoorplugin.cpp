// Entry of the patient module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object or
// its services. Arguments of the messages served:
//   PM_HOST_INIT (1)            b = uint8_t* proceed; cleared when Config.xml cannot be read at all
//   PM_HOST_START (3)           the quick-lookup cache loads (the tables are upgraded by then)
//   PM_NET_RECEIVED (515)       a = NET_RECORD*, b = 1 for this workstation's own echo
//   PM_PATIENT_CHANGED (82)     the open patient forms refill themselves
//   PM_PATIENT_SELECT (84)      a = const char* patient id
//   PM_PATIENT_GET_CURRENT (85) b = PATIENT_ID_NAME* out
//   86, 88, 8202, 8203          b = QString* out: number of the current patient; number, mobile, phone of a = id
//   PM_PATIENT_GET_NAME (87)    a = id, b = QString* out
//   8193, 8195, 8196, 8199      a = id, b = bool* out (one byte)
//   8197                        b = CPindlow** out: the quick-search edit
//   8198                        a = 1 new patient / 0 current patient, b = QString* search text in, patient id out
//   8200                        a = id, b = QString* salutation out
//   8201                        b = QString[2] out: last doctor id and name
//   8204                        b = int32_t* fee type out
//   8241                        a = requesting module, b = const char* picture id
//   660 / 661                   a = page, b = int* page number / b = page
//   691                         a = STAT_QUERY*, b = STAT_MONTH_ROWS*
//   8292 / 8294                 a = SMS_TASK* (or null), b = kind / 0
//   8352                        a = CGridCtrl*, b = const char* tab name
//   550 / 552                   a = const char* table, b = int* version / nothing
#include "birthdaytab.h"
#include "cdlgsmsconfig.h"
#include "patientmodule.h"
#include "patientservices.h"
#include "smstasks.h"

#include "annualstatistics.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<CPatientModule> module;   // destroyed when the library is unloaded

CPatientServices *Services()
{
    return module->Services();
}

void OnHostInit(intptr_t, intptr_t b) { module->OnHostInit(Arg<uint8_t>(b)); }
void OnHostExit(intptr_t, intptr_t) { module->OnHostExit(); }
void OnHostStart(intptr_t, intptr_t) { module->LoadQuickLookup(); }
void OnNetReceived(intptr_t a, intptr_t b) { module->OnNetReceived(Arg<const NET_RECORD>(a), b != 0); }
void OnUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnUserLogout(intptr_t, intptr_t) { module->OnUserLogout(); }
void OnHostCommand(intptr_t a, intptr_t b) { module->OnHostCommand(static_cast<int>(a), Arg<void>(b)); }
void OnPatientChanged(intptr_t, intptr_t) { Services()->OnPatientChanged(); }
void OnRemindFillTab(intptr_t a, intptr_t b)
{
    if (a && b && strcmp(Arg<const char>(b), "今日生日") == 0)
        FillBirthdayTab(Arg<CGridCtrl>(a));
}
void OnGetCurrent(intptr_t, intptr_t b) { Services()->OnGetCurrent(Arg<PATIENT_ID_NAME>(b)); }
void OnGetNumber(intptr_t a, intptr_t b) { Services()->OnGetCachedField(Arg<const char>(a), Arg<QString>(b), 2); }
void OnGetLastDoctor(intptr_t, intptr_t b) { Services()->OnGetLastDoctor(Arg<QString>(b)); }
void OnGetCurrentNumber(intptr_t, intptr_t b) { Services()->OnGetCurrentNumber(Arg<QString>(b)); }
void OnGetFeeType(intptr_t, intptr_t b) { Services()->OnGetFeeType(Arg<int32_t>(b)); }
void OnIsFirstVisit(intptr_t a, intptr_t b) { Services()->OnIsFirstVisit(Arg<const char>(a), Arg<bool>(b)); }
void OnSearchRun(intptr_t a, intptr_t b) { module->OnSearchRun(Arg<QWidget>(a), Arg<int32_t>(b)); }
void OnSearchShown(intptr_t, intptr_t b) { module->OnSearchShown(Arg<QWidget>(b)); }
void OnStatQuery(intptr_t a, intptr_t b)
{
    auto *query = Arg<STAT_QUERY>(a);
    if (query && b && query->owner == module->Self())
        AnswerAnnualQuery(*query, *Arg<STAT_MONTH_ROWS>(b));
}
void OnSelect(intptr_t a, intptr_t) { Services()->OnSelect(Arg<const char>(a)); }
void OnGetMobile(intptr_t a, intptr_t b) { Services()->OnGetCachedField(Arg<const char>(a), Arg<QString>(b), 6); }
void OnGetPhone(intptr_t a, intptr_t b) { Services()->OnGetCachedField(Arg<const char>(a), Arg<QString>(b), 5); }
void OnImageAcquired(intptr_t a, intptr_t b) { Services()->OnImageAcquired(Arg<void>(a), Arg<const char>(b)); }
void OnGetSalutation(intptr_t a, intptr_t b) { Services()->OnGetSalutation(Arg<const char>(a), Arg<QString>(b)); }
void OnIsActive(intptr_t a, intptr_t b) { Services()->OnIsActive(Arg<const char>(a), Arg<bool>(b)); }
void OnVisitedToday(intptr_t a, intptr_t b) { Services()->OnVisitedToday(Arg<const char>(a), Arg<bool>(b)); }
void OnGetQuickSearch(intptr_t, intptr_t b) { Services()->OnGetQuickSearch(Arg<CPindlow *>(b)); }
void OnRegisterVisit(intptr_t a, intptr_t b) { Services()->OnRegisterVisit(a, Arg<QString>(b)); }
void OnRefusesSms(intptr_t a, intptr_t b) { Services()->OnRefusesSms(Arg<const char>(a), Arg<bool>(b)); }
void OnSmsEditTask(intptr_t a, intptr_t b)
{
    if (b != kSmsBirthday && b != kSmsAfterTreatment)
        return;
    CDlgSmsConfig dialog(Arg<SMS_TASK>(a), static_cast<int>(b), nullptr);
    dialog.exec();
}
void OnSmsRunTask(intptr_t a, intptr_t)
{
    if (a)
        RunSmsTask(*Arg<SMS_TASK>(a));
}
void OnDial(intptr_t a, intptr_t) { Services()->OnDial(Arg<const char>(a)); }
void OnTableUpgrade(intptr_t a, intptr_t b) { module->OnTableUpgrade(Arg<const char>(a), Arg<int32_t>(b)); }
void OnGetName(intptr_t a, intptr_t b) { Services()->OnGetName(Arg<const char>(a), Arg<QString>(b)); }
void OnTableMaintain(intptr_t, intptr_t) { module->OnTableMaintain(); }

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    if (!module)
        module = std::make_unique<CPatientModule>(busSend, self);
    const struct {
        int id;
        PFN_BUS_HANDLER handler;
    } handlers[] = {
        {PM_HOST_INIT, OnHostInit},
        {PM_HOST_EXIT, OnHostExit},
        {PM_HOST_START, OnHostStart},
        {PM_NET_RECEIVED, OnNetReceived},
        {PM_USER_LOGIN, OnUserLogin},
        {PM_USER_LOGOUT, OnUserLogout},
        {PM_HOST_COMMAND, OnHostCommand},
        {PM_PATIENT_CHANGED, OnPatientChanged},
        {PM_REMIND_FILL_TAB, OnRemindFillTab},
        {PM_PATIENT_GET_CURRENT, OnGetCurrent},
        {PM_PATIENT_GET_NUMBER, OnGetNumber},
        {PM_PATIENT_GET_LAST_DOCTOR, OnGetLastDoctor},
        {PM_PATIENT_GET_CURRENT_NUMBER, OnGetCurrentNumber},
        {PM_PATIENT_GET_FEE_TYPE, OnGetFeeType},
        {PM_PATIENT_IS_FIRST_VISIT, OnIsFirstVisit},
        {PM_SEARCH_RUN_PAGE, OnSearchRun},
        {PM_SEARCH_PAGE_SHOWN, OnSearchShown},
        {PM_STAT_QUERY_ANNUAL, OnStatQuery},
        {PM_PATIENT_SELECT, OnSelect},
        {PM_PATIENT_GET_MOBILE, OnGetMobile},
        {PM_PATIENT_GET_PHONE, OnGetPhone},
        {PM_IMAGE_ACQUIRED, OnImageAcquired},
        {PM_PATIENT_GET_SALUTATION, OnGetSalutation},
        {PM_PATIENT_IS_ACTIVE, OnIsActive},
        {PM_PATIENT_VISITED_TODAY, OnVisitedToday},
        {PM_PATIENT_GET_QUICK_SEARCH, OnGetQuickSearch},
        {PM_PATIENT_REGISTER_VISIT, OnRegisterVisit},
        {PM_PATIENT_REFUSES_SMS, OnRefusesSms},
        {PM_SMS_EDIT_TASK, OnSmsEditTask},
        {PM_SMS_RUN_TASK, OnSmsRunTask},
        {PM_PATIENT_DIAL, OnDial},
        {PM_TABLE_UPGRADE, OnTableUpgrade},
        {PM_PATIENT_GET_NAME, OnGetName},
        {PM_TABLE_MAINTAIN, OnTableMaintain},
    };
    for (const auto &entry : handlers)
        busRegister(entry.id, self, entry.handler);
}
