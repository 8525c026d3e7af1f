// Entry of the member-card module: binds its handlers to the bus, in the
// order the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)                  registers rights, the print kind and the five tables; never refuses
//   PM_NET_RECEIVED (515)             a = const NET_RECORD*, b = 1 for this workstation's own echo
//   PM_USER_LOGIN (602)               adds the menu-bar entries
//   PM_HOST_COMMAND (4)               a = command, b = owner: the view, the balance statistics
//   PM_PATIENT_CHANGED (82)           the open main view adds the new patient's cards
//   PM_CARD_PAY (8400)                a = int32_t* out, b = CARD_PAYMENT*
//   PM_CARD_ADD_POINTS (8401)         a = int32_t* out, b = CARD_PAYMENT*
//   PM_CARD_CALC_DISCOUNT (8402)      a = const CARD_DISCOUNT_QUERY*, b = double* in and out
//   PM_CARD_LIST_PROMOTIONS (8403)    a = plan type, b = CARD_CONTEXT_LIST*
//   PM_CARD_FIND_FOR_PATIENT (8404)   a = const QString* patient id, b = CARD_CONTEXT*
//   PM_CARD_RESET_PLAN_CACHE (8405)   a = 1 also the reopened receipt's uses
//   PM_CARD_COMMIT_PLAN_USAGE (8406)  a = const CARD_CONTEXT*
//   PM_CARD_REOPEN_RECEIPT (8407)     a = CARD_CONTEXT* with the receipt set
//   PM_CARD_SHOW_DISCOUNTS (8408)     a = int32_t* out (1 once shown), b = const CARD_CONTEXT*
//   PM_CARD_VOID_RECEIPT (8409)       a = const CARD_VOID*, b = int32_t* out
//   PM_CARD_SUM_FIGURES (8410)        a = const CARD_FIGURES_SUM*, b = int32_t* out
//   PM_CARD_FORGET_RECEIPTS (16002)   a = CARD_RECEIPTS_FORGET*: item uses of a deleted patient's receipts
//   PM_TABLE_UPGRADE (550)            a = const char* table, b = int32_t* version in and out
//   PM_TABLE_MAINTAIN (552)           recomputes the card balances
#include "busentry.h"
#include "cardschema.h"
#include "cardvoid.h"
#include "tessimormodule.h"

#include <memory>

namespace {

std::unique_ptr<CTessimorModule> module;   // destroyed when the library is unloaded

// a: 1 also forgets a reopened receipt's usage; b is not used.
void ResetUsage(bool all, intptr_t)
{
    module->Usage().Reset(all);
}

// The caller's connection inside its transaction; 1 when the figures stand.
void SumCardFigures(const CARD_FIGURES_SUM *request, int32_t *done)
{
    if (request && request->connection && done)
        *done = CardSchema::SumFigures(request->connection, request->cardId) ? 1 : 0;
}

using M = CTessimorModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_CARD_PAY, &M::Pay>(),
    BusOn<PM_CARD_ADD_POINTS, &M::AddPoints>(),
    BusOn<PM_CARD_CALC_DISCOUNT, &CCardServices::CalcDiscount>(),
    BusOn<PM_CARD_LIST_PROMOTIONS, &CCardServices::ListPromotions>(),
    BusOn<PM_CARD_FIND_FOR_PATIENT, &CCardServices::FindForPatient>(),
    BusOn<PM_CARD_RESET_PLAN_CACHE, &ResetUsage>(),
    BusOn<PM_CARD_COMMIT_PLAN_USAGE, &CPlanUsage::Commit>(),
    BusOn<PM_CARD_REOPEN_RECEIPT, &CPlanUsage::Reopen>(),
    BusOn<PM_CARD_SHOW_DISCOUNTS, &M::ShowDiscounts>(),
    BusOn<PM_CARD_VOID_RECEIPT, &M::VoidReceipt>(),
    BusOn<PM_CARD_SUM_FIGURES, &SumCardFigures>(),
    BusOn<PM_CARD_FORGET_RECEIPTS, &CardVoid::ForgetReceipts>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_TABLE_MAINTAIN, &M::OnTableMaintain>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = BusModuleSelf();
    if (!module)
        module = std::make_unique<CTessimorModule>(busSend, self);
    BusObject<CTessimorModule>::Bind(module.get());
    BusObject<CCardServices>::Bind(&module->Services());
    BusObject<CPlanUsage>::Bind(&module->Usage());
    BusRegisterAll(busRegister, self, kRoutes);
}
