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
//   16001                       a = what a module kept of a patient being deleted
//   550 / 552                   a = const char* table, b = int* version / nothing
#include "birthdaytab.h"
#include "busentry.h"
#include "cdlgsmsconfig.h"
#include "patientdeletion.h"
#include "patientmodule.h"
#include "patientservices.h"
#include "smstasks.h"

#include "annualstatistics.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<CPatientModule> module;   // destroyed when the library is unloaded

// The cached field of a patient: 2 record number, 5 phone, 6 mobile.
template <int Field>
void GetCachedField(const char *id, QString *out)
{
    module->Services()->OnGetCachedField(id, out, Field);
}

void FillRemindTab(CGridCtrl *grid, const char *tab)
{
    if (grid && tab && strcmp(tab, "今日生日") == 0)
        FillBirthdayTab(grid);
}

void QueryAnnual(const STAT_QUERY *query, STAT_MONTH_ROWS *rows)
{
    if (query && rows && query->owner == module->Self())
        AnswerAnnualQuery(*query, *rows);
}

void EditSmsTask(SMS_TASK *task, intptr_t kind)
{
    if (kind != kSmsBirthday && kind != kSmsAfterTreatment)
        return;
    CDlgSmsConfig dialog(task, kind, nullptr);
    dialog.exec();
}

void RunTask(SMS_TASK *task)
{
    if (task)
        RunSmsTask(*task);
}

using M = CPatientModule;
using S = CPatientServices;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
    BusOn<PM_HOST_START, &M::LoadQuickLookup>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_USER_LOGOUT, &M::OnUserLogout>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_PATIENT_CHANGED, &S::OnPatientChanged>(),
    BusOn<PM_REMIND_FILL_TAB, &FillRemindTab>(),
    BusOn<PM_PATIENT_GET_CURRENT, &S::OnGetCurrent>(),
    BusOn<PM_PATIENT_GET_NUMBER, &GetCachedField<2>>(),
    BusOn<PM_PATIENT_GET_LAST_DOCTOR, &S::OnGetLastDoctor>(),
    BusOn<PM_PATIENT_GET_CURRENT_NUMBER, &S::OnGetCurrentNumber>(),
    BusOn<PM_PATIENT_GET_FEE_TYPE, &S::OnGetFeeType>(),
    BusOn<PM_PATIENT_IS_FIRST_VISIT, &S::OnIsFirstVisit>(),
    BusOn<PM_SEARCH_RUN_PAGE, &M::OnSearchRun>(),
    BusOn<PM_SEARCH_PAGE_SHOWN, &M::OnSearchShown>(),
    BusOn<PM_STAT_QUERY_ANNUAL, &QueryAnnual>(),
    BusOn<PM_PATIENT_SELECT, &S::OnSelect>(),
    BusOn<PM_PATIENT_GET_MOBILE, &GetCachedField<6>>(),
    BusOn<PM_PATIENT_GET_PHONE, &GetCachedField<5>>(),
    BusOn<PM_IMAGE_ACQUIRED, &S::OnImageAcquired>(),
    BusOn<PM_PATIENT_GET_SALUTATION, &S::OnGetSalutation>(),
    BusOn<PM_PATIENT_IS_ACTIVE, &S::OnIsActive>(),
    BusOn<PM_PATIENT_VISITED_TODAY, &S::OnVisitedToday>(),
    BusOn<PM_PATIENT_GET_QUICK_SEARCH, &S::OnGetQuickSearch>(),
    BusOn<PM_PATIENT_REGISTER_VISIT, &S::OnRegisterVisit>(),
    BusOn<PM_PATIENT_REFUSES_SMS, &S::OnRefusesSms>(),
    BusOn<PM_SMS_EDIT_TASK, &EditSmsTask>(),
    BusOn<PM_SMS_RUN_TASK, &RunTask>(),
    BusOn<PM_PATIENT_DIAL, &S::OnDial>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_PATIENT_GET_NAME, &S::OnGetName>(),
    BusOn<PM_TABLE_MAINTAIN, &M::OnTableMaintain>(),
    BusOn<PM_PATIENT_ROWS_KEPT, &PatientDeletion::OnRowsKept>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = BusModuleSelf();
    if (!module)
        module = std::make_unique<CPatientModule>(busSend, self);
    BusObject<CPatientModule>::Bind(module.get());
    BusObject<CPatientServices>::Bind(module->Services());
    BusRegisterAll(busRegister, self, kRoutes);
}
