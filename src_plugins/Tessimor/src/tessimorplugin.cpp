// Entry of the member-card module: binds its handlers to the bus, in the
// order the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)                  registers rights, the print kind and the five tables; never refuses
//   PM_NET_RECEIVED (515)             a = const NET_RECORD*, b = 1 for this workstation's own echo
//   PM_USER_LOGIN (602)               adds the menu-bar entries
//   PM_HOST_COMMAND (4)               a = command, b = owner
//   PM_PATIENT_CHANGED (82)           the open main view adds the new patient's cards
//   PM_CARD_PAY (8400)                a = int32_t* out, b = CARD_PAYMENT*
//   PM_CARD_ADD_POINTS (8401)         a = int32_t* out, b = CARD_PAYMENT*
//   PM_CARD_CALC_DISCOUNT (8402)      a = const CARD_DISCOUNT_QUERY*, b = double* in and out
//   PM_CARD_LIST_PROMOTIONS (8403)    a = plan type, b = CARD_CONTEXT_LIST*
//   PM_CARD_FIND_FOR_PATIENT (8404)   a = const QString* patient id, b = CARD_CONTEXT*
//   PM_CARD_RESET_PLAN_CACHE (8405)   a = 1 also the reopened receipt's uses
//   PM_CARD_COMMIT_PLAN_USAGE (8406)  a = const CARD_CONTEXT*
//   PM_CARD_REOPEN_RECEIPT (8407)     a = CARD_CONTEXT* with the receipt set
//   PM_CARD_SHOW_DISCOUNTS (8408)     a = int32_t* out (the discount window is not built: 0)
//   PM_CARD_VOID_RECEIPT (8409)       a = const CARD_VOID*, b = int32_t* out
//   PM_TABLE_UPGRADE (550)            a = const char* table, b = int32_t* version in and out
//   PM_TABLE_MAINTAIN (552)           recomputes the card balances
#include "tessimormodule.h"

#include <memory>

namespace {

std::unique_ptr<CTessimorModule> module;   // destroyed when the library is unloaded

void InitCards(intptr_t, intptr_t) { module->OnHostInit(); }
void FollowRecord(intptr_t a, intptr_t b) { module->OnNetReceived(Arg<const NET_RECORD>(a), b != 0); }
void AddCardEntries(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunCardCommand(intptr_t a, intptr_t b) { module->OnHostCommand(static_cast<int>(a), Arg<void>(b)); }
void ShowPatientCards(intptr_t, intptr_t) { module->OnPatientChanged(); }
void PayByCard(intptr_t a, intptr_t b) { module->Pay(Arg<int32_t>(a), Arg<CARD_PAYMENT>(b)); }
void AddPoints(intptr_t a, intptr_t b) { module->AddPoints(Arg<int32_t>(a), Arg<CARD_PAYMENT>(b)); }
void CalcDiscount(intptr_t a, intptr_t b)
{
    module->Services().CalcDiscount(Arg<const CARD_DISCOUNT_QUERY>(a), Arg<double>(b));
}
void ListPromotions(intptr_t a, intptr_t b)
{
    module->Services().ListPromotions(static_cast<int>(a), Arg<CARD_CONTEXT_LIST>(b));
}
void FindCard(intptr_t a, intptr_t b) { module->Services().FindForPatient(Arg<const QString>(a), Arg<CARD_CONTEXT>(b)); }
void ResetUsage(intptr_t a, intptr_t) { module->Usage().Reset(a != 0); }
void CommitUsage(intptr_t a, intptr_t) { module->Usage().Commit(Arg<const CARD_CONTEXT>(a)); }
void ReopenReceipt(intptr_t a, intptr_t) { module->Usage().Reopen(Arg<CARD_CONTEXT>(a)); }
void ShowDiscounts(intptr_t, intptr_t) {}
void VoidReceipt(intptr_t a, intptr_t b) { module->VoidReceipt(Arg<const CARD_VOID>(a), Arg<int32_t>(b)); }
void UpgradeCardTables(intptr_t a, intptr_t b) { module->OnTableUpgrade(Arg<const char>(a), Arg<int32_t>(b)); }
void RepairCards(intptr_t, intptr_t) { module->OnTableMaintain(); }

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &InitCards},
    {PM_NET_RECEIVED, &FollowRecord},
    {PM_USER_LOGIN, &AddCardEntries},
    {PM_HOST_COMMAND, &RunCardCommand},
    {PM_PATIENT_CHANGED, &ShowPatientCards},
    {PM_CARD_PAY, &PayByCard},
    {PM_CARD_ADD_POINTS, &AddPoints},
    {PM_CARD_CALC_DISCOUNT, &CalcDiscount},
    {PM_CARD_LIST_PROMOTIONS, &ListPromotions},
    {PM_CARD_FIND_FOR_PATIENT, &FindCard},
    {PM_CARD_RESET_PLAN_CACHE, &ResetUsage},
    {PM_CARD_COMMIT_PLAN_USAGE, &CommitUsage},
    {PM_CARD_REOPEN_RECEIPT, &ReopenReceipt},
    {PM_CARD_SHOW_DISCOUNTS, &ShowDiscounts},
    {PM_CARD_VOID_RECEIPT, &VoidReceipt},
    {PM_TABLE_UPGRADE, &UpgradeCardTables},
    {PM_TABLE_MAINTAIN, &RepairCards},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitCards));
    if (!module)
        module = std::make_unique<CTessimorModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
