// The charge module's side of the charge dialog: opening it for a new
// receipt or a request of another module, knowing which one is open, and
// passing it the changes other workstations announce.
#include "cdlg_charge.h"
#include "chargemodule.h"

#include "checkright.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kRightNewCharge = 210;
constexpr int kRightNewPricing = 214;
constexpr int kRegistrationFee = 1;

// Either of the two rights is enough. A user with neither is told so here, so callers just return
// without a message of their own.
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
    // A plain new receipt passes 0 where the registration charge in OnChargeNetEvent passes
    // kRegistrationFee.
    CDlg_Charge dialog(*this, 0);
    dialog.DoModal();
}

void CChargeModule::OpenChargeFor(const CHARGE_REQUEST *request, const CHARGE_REQUEST_LIST *items)
{
    // A null request or list is dropped before the rights are looked at, so it ends without a
    // message.
    if (!request || !items || !MayCharge(m_busSend))
        return;
    CDlg_Charge dialog(*this, request, items);
    dialog.DoModal();
}

CDlg_Charge *CChargeModule::ChargeDialog() const { return m_chargeDialog; }

void CChargeModule::SetChargeDialog(CDlg_Charge *dialog) { m_chargeDialog = dialog; }

void CChargeModule::ForgetChargeDialog(CDlg_Charge *dialog)
{
    // Only the dialog still registered is cleared; one that closes after another has taken its
    // place leaves the newer pointer alone.
    if (m_chargeDialog == dialog)
        m_chargeDialog = nullptr;
}

void CChargeModule::OnChargeNetEvent(const NET_RECORD *record, intptr_t localEcho)
{
    if (!record)
        return;
    // A worker's own echo is handed to the user-interface thread as a copy.
    QCoreApplication *application = QCoreApplication::instance();
    // Dialogs and m_chargeDialog belong to the application's thread, so a record arriving on
    // another thread is queued there. The bytes are copied because the caller's record need not
    // live until the queued call runs.
    if (application && QThread::currentThread() != application->thread()) {
        const uint32_t flags = record->flags;
        const QByteArray data = record->data ? QByteArray(static_cast<const char *>(record->data),
                                                          static_cast<int>(record->len))
                                             : QByteArray();
        QMetaObject::invokeMethod(
            application,
            [flags, data, localEcho] {
                // The module is looked up again instead of capturing this, since it may be gone by
                // the time the call runs.
                if (CChargeModule *module = CChargeModule::Instance()) {
                    const NET_RECORD copy{flags, data.isNull() ? nullptr : data.constData(),
                                          static_cast<uint32_t>(data.size())};
                    // This second pass runs on the application's thread, so it skips the queueing
                    // branch and handles the record.
                    module->OnChargeNetEvent(&copy, localEcho);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    const uint16_t code = NetEventCode(record->flags);
    if (code == NET_PATIENT_REGISTRATION_CHARGE && localEcho != 0) {
        if (ParameterText("ChargeLog") == QStringLiteral("1")) {
            CDlg_Charge dialog(*this, kRegistrationFee);
            dialog.DoModal();
        }
    }
    // A nonzero localEcho stops here: the open dialog is told of receipt changes only when they
    // did not start on this workstation.
    if (code == NET_CHARGE_RECEIPT_CHANGED && localEcho == 0 && m_chargeDialog)
        m_chargeDialog->OnNetRecord(record, localEcho);
}
