// The charge module's side of the charge dialog: opening it for a new
// receipt or a request of another module, and knowing which one is open;
// and the settings of its message tasks.
#include "cdlg_charge.h"
#include "cdlgsmsconfig.h"
#include "chargemodule.h"
#include "chargereports.h"

#include "checkright.h"
#include "messagebox.h"


namespace {

constexpr int kRightNewCharge = 210;
constexpr int kRightNewPricing = 214;

bool MayCharge(PFN_BUS_SEND busSend)
{
    if (CheckRight(busSend, kRightNewCharge, false) || CheckRight(busSend, kRightNewPricing, false))
        return true;
    ShowMessageBox(QStringLiteral("对不起，您无此权限!"), QStringLiteral("权限检查"));
    return false;
}

} // namespace

void CChargeModule::OpenNewCharge()
{
    if (!MayCharge(m_busSend))
        return;
    CDlg_Charge dialog(*this, 0);
    dialog.DoModal();
}

void CChargeModule::OpenChargeFor(const CHARGE_REQUEST *request, const CHARGE_REQUEST_LIST *items)
{
    if (!request || !items || !MayCharge(m_busSend))
        return;
    CDlg_Charge dialog(*this, request, items);
    dialog.DoModal();
}

void CChargeModule::EditSmsTask(SMS_TASK *task, int kind)
{
    if (kind != CChargeReports::kSmsTaskKind)
        return;
    CDlgSmsConfig dialog(*this, task);
    dialog.exec();
}

CDlg_Charge *CChargeModule::ChargeDialog() const { return m_chargeDialog; }

void CChargeModule::SetChargeDialog(CDlg_Charge *dialog) { m_chargeDialog = dialog; }

void CChargeModule::ForgetChargeDialog(CDlg_Charge *dialog)
{
    if (m_chargeDialog == dialog)
        m_chargeDialog = nullptr;
}
