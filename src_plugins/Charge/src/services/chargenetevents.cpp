// What the charge module does with the changes workstations announce: the
// registration fee to charge, a prescription to bill, the plan items of a
// voided receipt, and every record passed on to the open charge windows.
#include "cdlg_charge.h"
#include "chargemodule.h"
#include "netrecordhop.h"
#include "planrelease.h"
#include "prescriptionbilling.h"

#include "messagebox.h"
#include "patientlock.h"
#include "savewait.h"
#include "waitgate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kRegistrationFee = 1;
constexpr int kNoAutomaticBilling = 8;   // ChargeCode bit

QString PayloadText(const NET_RECORD *record)
{
    if (!record->data || record->len == 0)
        return {};
    const QByteArray bytes(static_cast<const char *>(record->data), static_cast<int>(record->len));
    return QString::fromUtf8(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
}

} // namespace

// A change an announcement of this desk asks for waits the shared way over
// whatever window is active. One asked while that window's own save still
// waits follows that save.
bool CChargeModule::WriteAsked(const std::function<bool()> &write, const QString &failedText,
                               std::function<void()> again)
{
    CSaveWait wait(QApplication::activeWindow(), m_busSend);
    if (wait.Run(write))
        return true;
    if (wait.Refused())
        CWaitGate::Defer(std::move(again));
    else
        ShowWarning(failedText + wait.FailureText(), QString());
    return false;
}

bool CChargeModule::ReleasePlanItems(const QString &receiptId)
{
    CPlanRelease release(m_busSend);
    if (!WriteAsked([&] { return release.Write(receiptId); },
                    QStringLiteral("收费单已作废，但它收费的治疗计划项目没有释放，数据维护时会再次释放：\n"),
                    [receiptId] {
                        if (CChargeModule *module = Instance())
                            module->ReleasePlanItems(receiptId);
                    }))
        return false;
    release.Announce();
    return true;
}

bool CChargeModule::BillPrescription(const QString &prescriptionId)
{
    using Outcome = CPrescriptionBilling::Outcome;
    CPrescriptionBilling billing(*this);
    Outcome outcome = Outcome::Failed;
    const QString notBilled = QStringLiteral("处方已保存，但没有生成收费单：\n");
    if (!WriteAsked(
            [&] {
                outcome = billing.Write(prescriptionId);
                return outcome != Outcome::Failed;
            },
            notBilled,
            [prescriptionId] {
                if (CChargeModule *module = Instance())
                    module->BillPrescription(prescriptionId);
            }))
        return false;
    if (outcome == Outcome::PatientGone || outcome == Outcome::WorkerGone)
        ShowWarning(notBilled + QString::fromUtf8(outcome == Outcome::PatientGone ? kPatientGoneText : kWorkerGoneText),
                    QString());
    if (outcome != Outcome::Billed)
        return false;
    billing.Announce(prescriptionId);
    return true;
}

void CChargeModule::OnChargeNetEvent(const NET_RECORD *record, intptr_t localEcho)
{
    if (!record)
        return;
    // A worker's own echo is handed to the user-interface thread as a copy.
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        DeliverOnUiThread(application, *record, [localEcho](const NET_RECORD &copy) {
            if (CChargeModule *module = CChargeModule::Instance())
                module->OnChargeNetEvent(&copy, localEcho);
        });
        return;
    }
    const uint16_t code = NetEventCode(record->flags);
    if (code == NET_PATIENT_REGISTRATION_CHARGE && localEcho != 0) {
        if (ParameterText("ChargeLog") == QStringLiteral("1")) {
            CDlg_Charge dialog(*this, kRegistrationFee);
            dialog.DoModal();
        }
    }
    if (code == NET_PRESCRIPTION_TO_BILL && localEcho != 0) {
        if ((m_parameters.code & kNoAutomaticBilling) != 0)
            return;
        if (!BillPrescription(PayloadText(record)))
            return;
    }
    if (code == NET_CHARGE_RECEIPT_VOIDED && localEcho != 0)
        ReleasePlanItems(PayloadText(record));
    if (code == NET_CHARGE_RECEIPT_CHANGED && localEcho == 0 && m_chargeDialog)
        m_chargeDialog->OnNetRecord(record, localEcho);
    PassToViews(record, localEcho);
}
