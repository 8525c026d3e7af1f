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
//   8198                        a = const NEW_PATIENT_SEED* or null (the current patient), b = QString* search text in, id out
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

void OnHostInit(intptr_t, intptr_t b) { module->OnHostInit(BusArgB<PM_HOST_INIT>(b)); }
void OnHostExit(intptr_t, intptr_t) { module->OnHostExit(); }
void OnHostStart(intptr_t, intptr_t) { module->LoadQuickLookup(); }
void OnNetReceived(intptr_t a, intptr_t b)
{
    module->OnNetReceived(BusArgA<PM_NET_RECEIVED>(a), BusArgB<PM_NET_RECEIVED>(b) != 0);
}
void OnUserLogin(intptr_t, intptr_t) { module->OnUserLogin(); }
void OnUserLogout(intptr_t, intptr_t) { module->OnUserLogout(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnPatientChanged(intptr_t, intptr_t) { Services()->OnPatientChanged(); }
void OnRemindFillTab(intptr_t a, intptr_t b)
{
    CGridCtrl *grid = BusArgA<PM_REMIND_FILL_TAB>(a);
    const char *tab = BusArgB<PM_REMIND_FILL_TAB>(b);
    if (grid && tab && strcmp(tab, "今日生日") == 0)
        FillBirthdayTab(grid);
}
void OnGetCurrent(intptr_t, intptr_t b) { Services()->OnGetCurrent(BusArgB<PM_PATIENT_GET_CURRENT>(b)); }
void OnGetNumber(intptr_t a, intptr_t b)
{
    Services()->OnGetCachedField(BusArgA<PM_PATIENT_GET_NUMBER>(a), BusArgB<PM_PATIENT_GET_NUMBER>(b), 2);
}
void OnGetLastDoctor(intptr_t, intptr_t b) { Services()->OnGetLastDoctor(BusArgB<PM_PATIENT_GET_LAST_DOCTOR>(b)); }
void OnGetCurrentNumber(intptr_t, intptr_t b)
{
    Services()->OnGetCurrentNumber(BusArgB<PM_PATIENT_GET_CURRENT_NUMBER>(b));
}
void OnGetFeeType(intptr_t, intptr_t b) { Services()->OnGetFeeType(BusArgB<PM_PATIENT_GET_FEE_TYPE>(b)); }
void OnIsFirstVisit(intptr_t a, intptr_t b)
{
    Services()->OnIsFirstVisit(BusArgA<PM_PATIENT_IS_FIRST_VISIT>(a), BusArgB<PM_PATIENT_IS_FIRST_VISIT>(b));
}
void OnSearchRun(intptr_t a, intptr_t b)
{
    module->OnSearchRun(BusArgA<PM_SEARCH_RUN_PAGE>(a), BusArgB<PM_SEARCH_RUN_PAGE>(b));
}
void OnSearchShown(intptr_t, intptr_t b) { module->OnSearchShown(BusArgB<PM_SEARCH_PAGE_SHOWN>(b)); }
void OnStatQuery(intptr_t a, intptr_t b)
{
    const STAT_QUERY *query = BusArgA<PM_STAT_QUERY_ANNUAL>(a);
    STAT_MONTH_ROWS *rows = BusArgB<PM_STAT_QUERY_ANNUAL>(b);
    if (query && rows && query->owner == module->Self())
        AnswerAnnualQuery(*query, *rows);
}
void OnSelect(intptr_t a, intptr_t) { Services()->OnSelect(BusArgA<PM_PATIENT_SELECT>(a)); }
void OnGetMobile(intptr_t a, intptr_t b)
{
    Services()->OnGetCachedField(BusArgA<PM_PATIENT_GET_MOBILE>(a), BusArgB<PM_PATIENT_GET_MOBILE>(b), 6);
}
void OnGetPhone(intptr_t a, intptr_t b)
{
    Services()->OnGetCachedField(BusArgA<PM_PATIENT_GET_PHONE>(a), BusArgB<PM_PATIENT_GET_PHONE>(b), 5);
}
void OnImageAcquired(intptr_t a, intptr_t b)
{
    Services()->OnImageAcquired(BusArgA<PM_IMAGE_ACQUIRED>(a), BusArgB<PM_IMAGE_ACQUIRED>(b));
}
void OnGetSalutation(intptr_t a, intptr_t b)
{
    Services()->OnGetSalutation(BusArgA<PM_PATIENT_GET_SALUTATION>(a), BusArgB<PM_PATIENT_GET_SALUTATION>(b));
}
void OnIsActive(intptr_t a, intptr_t b)
{
    Services()->OnIsActive(BusArgA<PM_PATIENT_IS_ACTIVE>(a), BusArgB<PM_PATIENT_IS_ACTIVE>(b));
}
void OnVisitedToday(intptr_t a, intptr_t b)
{
    Services()->OnVisitedToday(BusArgA<PM_PATIENT_VISITED_TODAY>(a), BusArgB<PM_PATIENT_VISITED_TODAY>(b));
}
void OnGetQuickSearch(intptr_t, intptr_t b) { Services()->OnGetQuickSearch(BusArgB<PM_PATIENT_GET_QUICK_SEARCH>(b)); }
void OnRegisterVisit(intptr_t a, intptr_t b)
{
    Services()->OnRegisterVisit(BusArgA<PM_PATIENT_REGISTER_VISIT>(a), BusArgB<PM_PATIENT_REGISTER_VISIT>(b));
}
void OnRefusesSms(intptr_t a, intptr_t b)
{
    Services()->OnRefusesSms(BusArgA<PM_PATIENT_REFUSES_SMS>(a), BusArgB<PM_PATIENT_REFUSES_SMS>(b));
}
void OnSmsEditTask(intptr_t a, intptr_t b)
{
    const intptr_t kind = BusArgB<PM_SMS_EDIT_TASK>(b);
    if (kind != kSmsBirthday && kind != kSmsAfterTreatment)
        return;
    CDlgSmsConfig dialog(BusArgA<PM_SMS_EDIT_TASK>(a), kind, nullptr);
    dialog.exec();
}
void OnSmsRunTask(intptr_t a, intptr_t)
{
    if (SMS_TASK *task = BusArgA<PM_SMS_RUN_TASK>(a))
        RunSmsTask(*task);
}
void OnDial(intptr_t a, intptr_t) { Services()->OnDial(BusArgA<PM_PATIENT_DIAL>(a)); }
void OnTableUpgrade(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}
void OnGetName(intptr_t a, intptr_t b)
{
    Services()->OnGetName(BusArgA<PM_PATIENT_GET_NAME>(a), BusArgB<PM_PATIENT_GET_NAME>(b));
}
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
