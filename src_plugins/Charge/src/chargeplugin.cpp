// Entry of the charge module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object.
// Handlers of services that have not joined the module yet do nothing.
// Arguments of the messages served:
//   PM_HOST_INIT (1)              b = uint8_t* proceed flag, cleared when no XML document can be had
//   PM_USER_LOGIN (602)           adds the menu-bar entries, reloads the user's item rights
//   PM_HOST_COMMAND (4)           a = command, b = owner
//   PM_PATIENT_CHANGED            the open charge windows follow the current patient
//   PM_CHARGE_NEW (8272)          the charge dialog for a new receipt of the current patient
//   PM_CHARGE_OPEN_REQUEST (8273) a = const CHARGE_REQUEST*, b = const CHARGE_REQUEST_LIST*
//   PM_CHARGE_IS_PAID (8274)      a = const char* receipt id, b = bool* out
//   8275 / 8278                   a = const char* category id or null, b = ID_NAME_LIST* / STANDARD_ITEM_LIST*
//   8277                          b = ID_NAME_LIST*: top charge categories
//   8279 / 8280 / 8281            b = PRICE_LEVEL_LIST* / a = int32_t* level, b = QString* / b = bool*
//   8282                          b = PAY_METHOD_LIST*: pointers into the module's list, all seven
//   8283                          a = const CATEGORY_PAIR*, b = bool*
//   PM_NET_RECEIVED (515)         a = const NET_RECORD*, b = 1 for this workstation's own echo
//   PM_TABLE_UPGRADE (550)        a = const char* table, b = int32_t* version in and out
//   PM_SEARCH_RUN_PAGE (660)      a = the page, b = int32_t* page number in and out
//   PM_SEARCH_PAGE_SHOWN (661)    b = the page
//   PM_STAT_QUERY_ANNUAL (691)    a = const STAT_QUERY*, b = STAT_MONTH_ROWS* (kind 1 of this module)
//   PM_REMIND_FILL_TAB (8352)     a = CGridCtrl*, b = const char* tab name ("最近计划治疗")
//   PM_SMS_EDIT_TASK (8292)       a = SMS_TASK* or 0 for a new task, b = its kind (300 is ours)
//   PM_SMS_RUN_TASK (8294)        a = const SMS_TASK* (kind 300), on the sender thread
//   PM_TABLE_MAINTAIN (552)       the repair pass, on the data manager's thread
//   PM_PATIENT_DELETING (83)      a = const char* patient id: his charge data goes first
//   PM_STAFF_REPLACED (8234)      a = 1, b = const STAFF_REPLACEMENT*
#include "chargemaintenance.h"
#include "chargemodule.h"
#include "chargereports.h"
#include "chargesearchpages.h"

#include <memory>

namespace {

std::unique_ptr<CChargeModule> module;   // destroyed when the library is unloaded
std::unique_ptr<CChargeMaintenance> maintenance;
std::unique_ptr<CChargeReports> reports;
std::unique_ptr<CChargeSearchPages> searchPages;

void InitChargePlugin(intptr_t, intptr_t b) { module->OnHostInit(BusArgB<PM_HOST_INIT>(b)); }
void AddChargeNavigation(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunChargeCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void RefreshChargeViews(intptr_t, intptr_t) { module->RefreshChargeViews(); }
void DeleteChargeData(intptr_t a, intptr_t)
{
    if (const char *patient = BusArgA<PM_PATIENT_DELETING>(a))
        maintenance->DeletePatient(QString::fromUtf8(patient));
}
void OpenNewCharge(intptr_t, intptr_t) { module->OpenNewCharge(); }
void RunChargeSearch(intptr_t a, intptr_t b)
{
    searchPages->Run(BusArgA<PM_SEARCH_RUN_PAGE>(a), BusArgB<PM_SEARCH_RUN_PAGE>(b));
}
void FillSearchOptions(intptr_t, intptr_t b) { searchPages->FillOptions(BusArgB<PM_SEARCH_PAGE_SHOWN>(b)); }
void SumYearIncome(intptr_t a, intptr_t b)
{
    reports->SumYearIncome(BusArgA<PM_STAT_QUERY_ANNUAL>(a), BusArgB<PM_STAT_QUERY_ANNUAL>(b));
}
void FillPlanReminders(intptr_t a, intptr_t b)
{
    reports->FillPlanReminders(BusArgA<PM_REMIND_FILL_TAB>(a), BusArgB<PM_REMIND_FILL_TAB>(b),
                               module->Options().bShowAlias);
}
void OpenChargeFor(intptr_t a, intptr_t b)
{
    module->OpenChargeFor(BusArgA<PM_CHARGE_OPEN_REQUEST>(a), BusArgB<PM_CHARGE_OPEN_REQUEST>(b));
}
void IsReceiptPaid(intptr_t a, intptr_t b)
{
    module->IsReceiptPaid(BusArgA<PM_CHARGE_IS_PAID>(a), BusArgB<PM_CHARGE_IS_PAID>(b));
}
void ListStandards(intptr_t a, intptr_t b)
{
    module->ListStandards(BusArgA<PM_CHARGE_LIST_STANDARDS>(a), BusArgB<PM_CHARGE_LIST_STANDARDS>(b));
}
void ListStandardsFull(intptr_t a, intptr_t b)
{
    module->ListStandardsFull(BusArgA<PM_CHARGE_LIST_STANDARD_DETAILS>(a), BusArgB<PM_CHARGE_LIST_STANDARD_DETAILS>(b));
}
void ListTopCategories(intptr_t, intptr_t b) { module->ListTopCategories(BusArgB<PM_CHARGE_LIST_CATEGORIES>(b)); }
void ListPriceLevels(intptr_t, intptr_t b) { module->ListPriceLevels(BusArgB<PM_CHARGE_LIST_PRICE_LEVELS>(b)); }
void GetPriceLevelName(intptr_t a, intptr_t b)
{
    module->GetPriceLevelName(BusArgA<PM_CHARGE_GET_PRICE_LEVEL_NAME>(a), BusArgB<PM_CHARGE_GET_PRICE_LEVEL_NAME>(b));
}
void IsMultiPriceOn(intptr_t, intptr_t b) { module->IsMultiPriceOn(BusArgB<PM_CHARGE_HAS_PRICE_LEVELS>(b)); }
void ListPaymentMethods(intptr_t, intptr_t b)
{
    module->ListPaymentMethods(BusArgB<PM_CHARGE_LIST_PAYMENT_METHODS>(b));
}
void CheckCategoryUnder(intptr_t a, intptr_t b)
{
    module->CheckCategoryUnder(BusArgA<PM_CHARGE_CATEGORY_IS_UNDER>(a), BusArgB<PM_CHARGE_CATEGORY_IS_UNDER>(b));
}
void OpenSmsTaskConfig(intptr_t a, intptr_t b)
{
    module->EditSmsTask(BusArgA<PM_SMS_EDIT_TASK>(a), BusArgB<PM_SMS_EDIT_TASK>(b));
}
void RunSmsTask(intptr_t a, intptr_t) { reports->RunSmsTask(BusArgA<PM_SMS_RUN_TASK>(a)); }
void OnChargeNetEvent(intptr_t a, intptr_t b)
{
    module->OnChargeNetEvent(BusArgA<PM_NET_RECEIVED>(a), BusArgB<PM_NET_RECEIVED>(b));
}
void UpgradeChargeTables(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}
void ReplaceWorkerId(intptr_t a, intptr_t b)
{
    const STAFF_REPLACEMENT *replacement = BusArgB<PM_STAFF_REPLACED>(b);
    if (BusArgA<PM_STAFF_REPLACED>(a) == 1 && replacement)
        maintenance->ReplaceWorker(*replacement);
}
void RepairChargeData(intptr_t, intptr_t) { maintenance->Repair(); }

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &InitChargePlugin},
    {PM_USER_LOGIN, &AddChargeNavigation},
    {PM_HOST_COMMAND, &RunChargeCommand},
    {PM_PATIENT_CHANGED, &RefreshChargeViews},
    {PM_PATIENT_DELETING, &DeleteChargeData},
    {PM_CHARGE_NEW, &OpenNewCharge},
    {PM_SEARCH_RUN_PAGE, &RunChargeSearch},
    {PM_SEARCH_PAGE_SHOWN, &FillSearchOptions},
    {PM_STAT_QUERY_ANNUAL, &SumYearIncome},
    {PM_REMIND_FILL_TAB, &FillPlanReminders},
    {PM_CHARGE_OPEN_REQUEST, &OpenChargeFor},
    {PM_CHARGE_IS_PAID, &IsReceiptPaid},
    {PM_CHARGE_LIST_STANDARDS, &ListStandards},
    {PM_CHARGE_LIST_STANDARD_DETAILS, &ListStandardsFull},
    {PM_CHARGE_LIST_CATEGORIES, &ListTopCategories},
    {PM_CHARGE_LIST_PRICE_LEVELS, &ListPriceLevels},
    {PM_CHARGE_GET_PRICE_LEVEL_NAME, &GetPriceLevelName},
    {PM_CHARGE_HAS_PRICE_LEVELS, &IsMultiPriceOn},
    {PM_CHARGE_LIST_PAYMENT_METHODS, &ListPaymentMethods},
    {PM_CHARGE_CATEGORY_IS_UNDER, &CheckCategoryUnder},
    {PM_SMS_EDIT_TASK, &OpenSmsTaskConfig},
    {PM_SMS_RUN_TASK, &RunSmsTask},
    {PM_NET_RECEIVED, &OnChargeNetEvent},
    {PM_TABLE_UPGRADE, &UpgradeChargeTables},
    {PM_STAFF_REPLACED, &ReplaceWorkerId},
    {PM_TABLE_MAINTAIN, &RepairChargeData},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitChargePlugin));
    if (!module)
        module = std::make_unique<CChargeModule>(busSend, self);
    if (!maintenance)
        maintenance = std::make_unique<CChargeMaintenance>(busSend);
    if (!reports)
        reports = std::make_unique<CChargeReports>(busSend, self);
    if (!searchPages)
        searchPages = std::make_unique<CChargeSearchPages>(busSend);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
