// The charge module's windows in the host: opening them for their commands,
// passing them announced changes and the change of the current patient.
#include "cdlg_charge_out.h"
#include "cformcharge.h"
#include "cformcheckout.h"
#include "chargemodule.h"
#include "receiptprint.h"

#include "trace.h"

namespace {

// The host commands OpenView answers; it ignores other numbers.
constexpr int kCommandHistory = 1;
constexpr int kCommandCheckout = 16;
constexpr int kRightCashOut = 211;
const char kHistoryTitle[] = "收费信息";
const char kCheckoutTitle[] = "收银台";

// A view of the given class open in the host, else nullptr.
template <class View>
View *FindView(PFN_BUS_SEND busSend)
{
    // The host writes its answer through this pointer, so it must be a plain QWidget pointer. It
    // stays null when nothing is found, and the cast then returns null too.
    QWidget *view = nullptr;
    busSend(PM_VIEW_FIND, reinterpret_cast<intptr_t>(&View::staticMetaObject), reinterpret_cast<intptr_t>(&view));
    return qobject_cast<View *>(view);
}

} // namespace

void CChargeModule::OpenView(int command)
{
    if (command == kCommandHistory)
        m_busSend(PM_VIEW_OPEN, reinterpret_cast<intptr_t>(&CFormCharge::staticMetaObject),
                  reinterpret_cast<intptr_t>(kHistoryTitle));
    if (command == kCommandCheckout)
        m_busSend(PM_VIEW_OPEN, reinterpret_cast<intptr_t>(&CFormCheckout::staticMetaObject),
                  reinterpret_cast<intptr_t>(kCheckoutTitle));
}

// The charge history, plan and refund views join this list as they come.
void CChargeModule::PassToViews(const NET_RECORD *record, intptr_t localEcho)
{
    // The views are looked up for each message rather than remembered, so a window closed in
    // between leaves no stale pointer behind. A view that is not open is skipped.
    if (CFormCheckout *checkout = FindView<CFormCheckout>(m_busSend))
        checkout->OnNetRecord(record, localEcho);
    if (CFormCharge *history = FindView<CFormCharge>(m_busSend))
        history->OnNetRecord(record, localEcho);
}

// Runs when the current patient changes: the checkout adjusts itself to the patient, while the
// history loads its receipts again.
void CChargeModule::RefreshChargeViews()
{
    if (CFormCheckout *checkout = FindView<CFormCheckout>(m_busSend))
        checkout->SyncWithCurrentPatient();
    if (CFormCharge *history = FindView<CFormCharge>(m_busSend))
        history->LoadReceipts();
}

void CChargeModule::PrintReceipt(const QStringList &receiptIds, const QString &kind)
{
    // Traced before printing starts, so the request is on record even if printing fails; the ids
    // appear as "id1,id2".
    TraceText(QStringLiteral("PrintReceipt %1 %2").arg(kind, receiptIds.join(QLatin1Char(','))));
    ReceiptPrint::PrintReceipt(m_busSend, m_cache, receiptIds, kind);
}

// Two people are involved: the logged-in user is the cashier, and whoever authorises is passed to
// the dialog as the operator.
void CChargeModule::CashOutWithAuthoriser(QWidget *parent)
{
    QString cashier;
    m_busSend(PM_USER_GET_ID, 0, reinterpret_cast<intptr_t>(&cashier));
    // Starts at 0 so that a request left unanswered counts as refused.
    int32_t authorised = 0;
    m_busSend(PM_USER_AUTHORIZE, 0, reinterpret_cast<intptr_t>(&authorised));
    if (authorised == 0)
        return;
    QString authoriser;
    m_busSend(PM_USER_GET_AUTHORIZER_ID, 0, reinterpret_cast<intptr_t>(&authoriser));
    // The right asked for is the authoriser's, not the cashier's. Without it the dialog still
    // opens, but with m_bCanCashOut false.
    int32_t mayCashOut = 0;
    m_busSend(PM_USER_AUTHORIZER_HAS_RIGHT, kRightCashOut, reinterpret_cast<intptr_t>(&mayCashOut));
    // Comes after the id and the right have been read, since both belong to the authoriser being
    // cleared, and before the dialog, so the authorisation does not last while it is open.
    m_busSend(PM_USER_CLEAR_AUTHORIZER, 0, 0);
    CDlg_Charge_Out dialog(*this, parent);
    dialog.m_bCanCashOut = mayCashOut != 0;
    dialog.m_strCashier = cashier;
    dialog.m_strOperator = authoriser;
    dialog.DoModal();
}
