// The charge module's windows in the host: opening them for their commands,
// passing them announced changes and the change of the current patient.
#include "cdlg_charge_out.h"
#include "cdlg_package.h"
#include "cdlg_charge_log.h"
#include "cdlgdebtlog.h"
#include "cdlgdetaillog.h"
#include "cdlg_statistic_fee.h"
#include "cdlgchargesection.h"
#include "cdlgpayment.h"
#include "cdlgreason.h"
#include "cdlgreceiver.h"
#include "cdlgstdright.h"
#include "cdlgstandard.h"
#include "cformcharge.h"
#include "ccashincenterform.h"
#include "cformcastorel.h"
#include "cformcheckout.h"
#include "cformfee.h"
#include "cformstatcategory.h"
#include "chformstatcategory.h"
#include "cformplan.h"
#include "cformrefund.h"
#include "cformtptrack.h"
#include "cformtrack.h"
#include "chargemodule.h"
#include "receiptprint.h"

#include "trace.h"

namespace {

// The command numbers are what OpenView is called with, so they must agree with the menu entries
// that send them. They follow no order here; a new one has to be checked against all of them.
constexpr int kCommandHistory = 1;
constexpr int kCommandPriceList = 3;
constexpr int kCommandCheckout = 16;
// The right looked up for the authorising user, not for the one logged in.
constexpr int kRightCashOut = 211;
const char kHistoryTitle[] = "收费信息";
const char kCheckoutTitle[] = "收银台";
constexpr int kCommandRefunds = 18;
const char kRefundsTitle[] = "退费管理";
constexpr int kCommandPlans = 13;
const char kPlansTitle[] = "治疗计划";
constexpr int kCommandPlanTracking = 14;
const char kPlanTrackingTitle[] = "计划追踪";
constexpr int kCommandReceiptTracking = 10;
const char kReceiptTrackingTitle[] = "收费追踪";
constexpr int kCommandPackages = 11;
constexpr int kCommandStdRights = 17;
constexpr int kCommandFeeStatistics = 4;
constexpr int kCommandBranchTakings = 23;
constexpr int kCommandPaymentSplit = 20;
constexpr int kCommandChargeLog = 6;
constexpr int kCommandDetailLog = 21;
constexpr int kCommandDebtLog = 22;
constexpr int kCommandDiscounts = 19;
constexpr int kCommandCashiers = 12;
constexpr int kCommandCategoryStatistics = 8;
const char kCategoryStatisticsTitle[] = "大类统计";
constexpr int kCommandItemStatistics = 9;
constexpr int kCommandCommissionSheet = 7;
constexpr int kCommandFinancialReport = 15;
const char kFinancialReportTitle[] = "财务报告";
const char kCommissionSheetTitle[] = "结算中心";
const char kItemStatisticsTitle[] = "分类统计";

// A view of the given class open in the host, else nullptr.
template <class View>
View *FindView(PFN_BUS_SEND busSend)
{
    // Stays null when no such view is open, and the cast then gives nullptr as well. The pointer
    // is only borrowed from the host, so callers look the view up anew each time instead of
    // keeping it.
    QWidget *view = nullptr;
    ::BusSend<PM_VIEW_FIND>(busSend, &View::staticMetaObject, &view);
    return qobject_cast<View *>(view);
}

} // namespace

// Opens windows in three ways. Dialogs run with DoModal hold the caller until they are closed, the
// statistics and log windows open modeless beside the others, and views are opened by the host
// from their meta-object and title. A number that matches no branch does nothing.
void CChargeModule::OpenView(int command)
{
    if (command == kCommandPriceList) {
        // Lives on the stack, which works because DoModal returns only once the dialog is closed.
        CDlgStandard dialog(*this);
        dialog.DoModal();
    }
    // The class is named by its meta-object, the same key FindView uses, so a view opened here is
    // one that PassToViews and RefreshChargeViews can find.
    if (command == kCommandHistory)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormCharge::staticMetaObject, kHistoryTitle);
    if (command == kCommandCheckout)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormCheckout::staticMetaObject, kCheckoutTitle);
    else if (command == kCommandRefunds)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormRefund::staticMetaObject, kRefundsTitle);
    else if (command == kCommandPlans)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormPlan::staticMetaObject, kPlansTitle);
    else if (command == kCommandPlanTracking)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormTPTrack::staticMetaObject, kPlanTrackingTitle);
    else if (command == kCommandReceiptTracking)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormTrack::staticMetaObject, kReceiptTrackingTitle);
    else if (command == kCommandPackages)
        CDlg_Package(*this).DoModal();
    else if (command == kCommandStdRights)
        CDlgStdRight(*this).DoModal();
    else if (command == kCommandFeeStatistics)
        CDlg_Statistic_Fee(*this).DoModal();
    else if (command == kCommandBranchTakings)
        CChargeStatWindow::OpenModeless<CDlgChargeSection>(*this);
    else if (command == kCommandPaymentSplit)
        CChargeStatWindow::OpenModeless<CDlgPayment>(*this);
    else if (command == kCommandChargeLog)
        CChargeStatWindow::OpenModeless<CDlg_Charge_Log>(*this);
    else if (command == kCommandDetailLog)
        CChargeStatWindow::OpenModeless<CDlgDetailLog>(*this);
    else if (command == kCommandDebtLog)
        CChargeStatWindow::OpenModeless<CDlgDebtLog>(*this);
    else if (command == kCommandDiscounts)
        CChargeStatWindow::OpenModeless<CDlgReason>(*this);
    else if (command == kCommandCashiers)
        CChargeStatWindow::OpenModeless<CDlgReceiver>(*this);
    else if (command == kCommandCategoryStatistics)
        ::BusSend<PM_VIEW_OPEN>(m_busSend,
                                IsHeadOffice() ? &CHFormStatCategory::staticMetaObject : &CFormStatCategory::staticMetaObject,
                                kCategoryStatisticsTitle);
    else if (command == kCommandItemStatistics)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormFee::staticMetaObject, kItemStatisticsTitle);
    else if (command == kCommandCommissionSheet)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CCashInCenterForm::staticMetaObject, kCommissionSheetTitle);
    else if (command == kCommandFinancialReport)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormCastorel::staticMetaObject, kFinancialReportTitle);
}

// The charge history, plan and refund views join this list as they come.
void CChargeModule::PassToViews(const NET_RECORD *record, intptr_t localEcho)
{
    // Each view is looked up on its own and skipped when it is not open. All open ones get the
    // same record and echo value and decide for themselves whether it concerns them, so a new view
    // needs its own block here.
    if (CFormCheckout *checkout = FindView<CFormCheckout>(m_busSend))
        checkout->OnNetRecord(record, localEcho);
    if (CFormCharge *history = FindView<CFormCharge>(m_busSend))
        history->OnNetRecord(record, localEcho);
    if (CFormRefund *refunds = FindView<CFormRefund>(m_busSend))
        refunds->OnNetRecord(record, localEcho);
    if (CFormPlan *plans = FindView<CFormPlan>(m_busSend))
        plans->OnNetRecord(record, localEcho);
}

void CChargeModule::RefreshChargeViews()
{
    // A closed view needs no refresh and is not opened for one. The checkout is synchronised with
    // the current patient, while the history and the plans load their lists again.
    if (CFormCheckout *checkout = FindView<CFormCheckout>(m_busSend))
        checkout->SyncWithCurrentPatient();
    if (CFormCharge *history = FindView<CFormCharge>(m_busSend))
        history->LoadReceipts();
    if (CFormPlan *plans = FindView<CFormPlan>(m_busSend))
        plans->LoadPlans();
}

void CChargeModule::PrintReceipt(const QStringList &receiptIds, const QString &kind)
{
    // Written before the printing starts, so the trace shows the kind and the receipt ids even
    // when printing fails.
    TraceText(QStringLiteral("PrintReceipt %1 %2").arg(kind, receiptIds.join(QLatin1Char(','))));
    ReceiptPrint::PrintReceipt(m_busSend, m_cache, receiptIds, kind);
}

// Lets a second user vouch for a cash-out while the first stays logged in. The cashier's id, the
// authoriser's id and his right are gathered first, the authorisation is dropped, and the dialog
// then works with these three values.
void CChargeModule::CashOutWithAuthoriser(QWidget *parent)
{
    QString cashier;
    ::BusSend<PM_USER_GET_ID>(m_busSend, 0, &cashier);
    // Starts at 0, so a cancelled or unanswered request counts as refused and no dialog opens.
    int32_t authorised = 0;
    ::BusSend<PM_USER_AUTHORIZE>(m_busSend, 0, &authorised);
    if (authorised == 0)
        return;
    // The id and the right both have to be asked while the authorisation stands; once it is
    // cleared below there is no authoriser left to ask about.
    QString authoriser;
    ::BusSend<PM_USER_GET_AUTHORIZER_ID>(m_busSend, 0, &authoriser);
    int32_t mayCashOut = 0;
    ::BusSend<PM_USER_AUTHORIZER_HAS_RIGHT>(m_busSend, kRightCashOut, &mayCashOut);
    ::BusSend<PM_USER_CLEAR_AUTHORIZER>(m_busSend, 0, 0);
    // Made only after the clearing, so the authorisation does not stay in force while the dialog
    // is open.
    CDlg_Charge_Out dialog(*this, parent);
    // An authoriser without the right does not keep the dialog from opening; the dialog is merely
    // told so by this flag.
    dialog.m_bCanCashOut = mayCashOut != 0;
    // The takings are the logged-in user's, the act is the authoriser's: the two ids must not be
    // swapped. All the fields are set before DoModal, as nothing after it could still reach the
    // open dialog.
    dialog.m_strCashier = cashier;
    dialog.m_strOperator = authoriser;
    dialog.DoModal();
}
