// Entry of the charge module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object.
// Handlers of services that have not joined the module yet do nothing.
// Arguments of the messages served:
//   PM_HOST_INIT (1)              b = uint8_t* proceed flag, cleared when no XML document can be had;
//                                 then the search pages are registered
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
//   8284                          a = int32_t* plan state, b = QString* its name
//   PM_NET_RECEIVED (515)         a = const NET_RECORD*, b = 1 for this workstation's own echo
//   PM_TABLE_UPGRADE (550)        a = const char* table, b = int32_t* version in and out
//   PM_SEARCH_RUN_PAGE (660)      a = the page, b = int32_t* page number in and out
//   PM_SEARCH_PAGE_SHOWN (661)    b = the page
//   PM_STAT_QUERY_ANNUAL (691)    a = const STAT_QUERY*, b = STAT_MONTH_ROWS* (kind 1 of this module)
//   PM_REMIND_FILL_TAB (8352)     a = CGridCtrl*, b = const char* tab name ("最近计划治疗")
//   PM_SMS_EDIT_TASK (8292)       a = SMS_TASK* or 0 for a new task, b = its kind (300 is ours)
//   PM_SMS_RUN_TASK (8294)        a = const SMS_TASK* (kind 300), on the sender thread
//   PM_TABLE_MAINTAIN (552)       the repair pass, on the data manager's thread
//   PM_PATIENT_DELETING (83)      a = const char* patient id, b = his name: his charge data follows him
//   PM_STAFF_REPLACED (8234)      a = 1, b = const STAFF_REPLACEMENT*
#include "busentry.h"
#include "chargemaintenance.h"
#include "chargemodule.h"
#include "chargereports.h"
#include "chargetexts.h"
#include "chargesearchpages.h"

#include <memory>

namespace {

std::unique_ptr<CChargeModule> module;   // destroyed when the library is unloaded
std::unique_ptr<CChargeMaintenance> maintenance;
std::unique_ptr<CChargeReports> reports;
std::unique_ptr<CChargeSearchPages> searchPages;

// The reminder tab shows names as the options say.
void FillPlanReminders(CGridCtrl *grid, const char *tab)
{
    reports->FillPlanReminders(grid, tab, module->Options().bShowAlias);
}

using M = CChargeModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_INIT, &CChargeSearchPages::Register>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_PATIENT_CHANGED, &M::RefreshChargeViews>(),
    BusOn<PM_PATIENT_DELETING, &CChargeMaintenance::OnPatientDeleting>(),
    BusOn<PM_CHARGE_NEW, &M::OpenNewCharge>(),
    BusOn<PM_SEARCH_RUN_PAGE, &CChargeSearchPages::Run>(),
    BusOn<PM_SEARCH_PAGE_SHOWN, &CChargeSearchPages::FillOptions>(),
    BusOn<PM_STAT_QUERY_ANNUAL, &CChargeReports::SumYearIncome>(),
    BusOn<PM_REMIND_FILL_TAB, &FillPlanReminders>(),
    BusOn<PM_CHARGE_OPEN_REQUEST, &M::OpenChargeFor>(),
    BusOn<PM_CHARGE_IS_PAID, &M::IsReceiptPaid>(),
    BusOn<PM_CHARGE_LIST_STANDARDS, &M::ListStandards>(),
    BusOn<PM_CHARGE_LIST_STANDARD_DETAILS, &M::ListStandardsFull>(),
    BusOn<PM_CHARGE_LIST_CATEGORIES, &M::ListTopCategories>(),
    BusOn<PM_CHARGE_LIST_PRICE_LEVELS, &M::ListPriceLevels>(),
    BusOn<PM_CHARGE_GET_PRICE_LEVEL_NAME, &M::GetPriceLevelName>(),
    BusOn<PM_CHARGE_HAS_PRICE_LEVELS, &M::IsMultiPriceOn>(),
    BusOn<PM_CHARGE_LIST_PAYMENT_METHODS, &M::ListPaymentMethods>(),
    BusOn<PM_CHARGE_CATEGORY_IS_UNDER, &M::CheckCategoryUnder>(),
    BusOn<PM_CHARGE_GET_PLAN_STATE_NAME, &ChargeTexts::AnswerPlanStateName>(),
    BusOn<PM_SMS_EDIT_TASK, &M::EditSmsTask>(),
    BusOn<PM_SMS_RUN_TASK, &CChargeReports::RunSmsTask>(),
    BusOn<PM_NET_RECEIVED, &M::OnChargeNetEvent>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_STAFF_REPLACED, &CChargeMaintenance::OnStaffReplaced>(),
    BusOn<PM_TABLE_MAINTAIN, &CChargeMaintenance::Repair>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = BusModuleSelf();
    if (!module)
        module = std::make_unique<CChargeModule>(busSend, self);
    if (!maintenance)
        maintenance = std::make_unique<CChargeMaintenance>(busSend);
    if (!reports)
        reports = std::make_unique<CChargeReports>(busSend, self);
    if (!searchPages)
        searchPages = std::make_unique<CChargeSearchPages>(busSend);
    BusObject<CChargeModule>::Bind(module.get());
    BusObject<CChargeMaintenance>::Bind(maintenance.get());
    BusObject<CChargeReports>::Bind(reports.get());
    BusObject<CChargeSearchPages>::Bind(searchPages.get());
    BusRegisterAll(busRegister, self, kRoutes);
}
