// The charge history's commands on stored receipts.
#include "chargehistorycommands.h"

#include "cdlgnewrefund.h"
#include "chargeevents.h"
#include "chargemaintenance.h"
#include "chargemodule.h"
#include "chargenotices.h"
#include "chargerefunds.h"
#include "chargerepairs.h"
#include "chargesave.h"
#include "chargetexts.h"
#include "receiptrecord.h"
#include "receiptvoid.h"

#include "checkright.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "sqlquote.h"
#include "systemtexts.h"
#include "transactionguard.h"

#include <cmath>

namespace {

constexpr int kRightNewRefund = 213;
constexpr int kRightVoid = 208;
constexpr int kHistoryCommandsRegistrationFee = 1;
constexpr int kReceiptSource = 2;
const char kHistoryCommandsCaption[] = "票据作废（冲正）提示";
const char kHistoryCommandsScored[] = "该收费单已经有积分，不能再进行积分操作！";

} // namespace

CChargeHistoryCommands::CChargeHistoryCommands(CChargeModule &module, QWidget *parent)
    : askReason([parent](QString &reason) {
        CDlgNewRefund dialog(parent);
        if (dialog.DoModal() != QDialog::Accepted)
            return false;
        reason = dialog.m_strReason;
        return true;
    })
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_parent(parent)
{
}

// A click on a command with no receipt focused (or one whose row click a
// wait took) is told, never dropped without a word.
bool CChargeHistoryCommands::HasFocus(const QString &focusedId)
{
    if (!focusedId.isEmpty())
        return true;
    ShowMessageBox(QString::fromUtf8(ChargeTexts::kPickReceipt), QString());
    return false;
}

// No connection to be had: told, as nothing was asked or written.
bool CChargeHistoryCommands::Leased(const CRecordsetLease &rs)
{
    if (!rs)
        ShowMessageBox(QString::fromUtf8(SystemText::kDatabaseBusy), QString());
    return static_cast<bool>(rs);
}

QString CChargeHistoryCommands::CurrentPatient(bool prompt)
{
    PATIENT_ID_NAME patient;
    return GetSelectedPatient(m_busSend, &patient, prompt) ? patient.id : QString();
}

bool CChargeHistoryCommands::HeadOffice()
{
    int32_t answer = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &answer);
    return answer != 0;
}

QString CChargeHistoryCommands::ReceiptNumber(const QString &receiptId)
{
    CRecordsetLease rs(m_busSend);
    if (rs && rs.Query(QStringLiteral("select fid from receipt where id=%1").arg(SqlQuote(receiptId))) > 0)
        return rs.Field("fid");
    return QString();
}

bool CChargeHistoryCommands::RequestRefund(const QString &focusedId)
{
    if (CurrentPatient(true).isEmpty() || !HasFocus(focusedId) || !CheckRight(m_busSend, kRightNewRefund, true))
        return false;
    // Refused before the question: asking for what cannot be done only to refuse it misleads.
    CChargeRefunds refunds(m_module);
    refunds.waitWindow = m_parent;
    {
        CRecordsetLease rs(m_busSend);
        if (!Leased(rs))
            return false;
        const QString refusal = refunds.Refusal(rs.Get(), focusedId);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal, QString());
            return false;
        }
    }
    if (!AskYesNo(QStringLiteral("确定要将收费记录 %1 进行退费吗?").arg(ReceiptNumber(focusedId)), QString::fromUtf8(kHistoryCommandsCaption)))
        return false;
    QString reason;
    if (!askReason(reason))
        return false;
    return refunds.CreateRefundRequest(focusedId, reason, true);
}

VoidRules CChargeHistoryCommands::Rules()
{
    return VoidRules{HeadOffice(), m_module.Parameters().refund != 0};
}

// The void's refusals, each with its message; true when refused.
bool CChargeHistoryCommands::VoidRefused(const QString &receiptId)
{
    CRecordsetLease rs(m_busSend);
    if (!Leased(rs))
        return true;
    const QString id = SqlQuote(receiptId);
    if (rs.Query(QStringLiteral("select * from receipt where id=%1").arg(id)) <= 0) {
        ShowMessageBox(QStringLiteral("查询数据出错!"), QString());
        return true;
    }
    CReceiptRecord receipt(rs.Get());
    receipt.CopyRow();
    receipt.m_pRecordset = nullptr;
    const char *refusal = VoidRefusal(rs.Get(), receipt, Rules(), false);
    if (refusal) {
        ShowMessageBox(QString::fromUtf8(refusal), QString());
        return true;
    }
    const QByteArray owner = receipt.GetServer().toUtf8();
    const QByteArray date = receipt.GetDate().toUtf8();
    const RECORD_STAMP stamp{owner.constData(), date.constData()};
    int32_t allowed = 0;
    BusSend<PM_STAFF_CAN_DELETE>(m_busSend, &stamp, &allowed);
    if (allowed == 0) {
        ShowMessageBox(QStringLiteral("该操作超出您的权限范围!"), QStringLiteral("权限检查"));
        return true;
    }
    return false;
}

bool CChargeHistoryCommands::Void(const QString &focusedId)
{
    if (CurrentPatient(true).isEmpty() || !HasFocus(focusedId) || !CheckRight(m_busSend, kRightVoid, true))
        return false;
    // Refused before the question; the void checks again under its lock.
    if (VoidRefused(focusedId)
        || !AskYesNo(QStringLiteral("确定要作废收费记录 %1 ?").arg(ReceiptNumber(focusedId)), QString::fromUtf8(kHistoryCommandsCaption)))
        return false;
    const VoidRules rules = Rules();
    CancelReceipt(m_busSend, focusedId, true, &rules, m_parent);
    return true;
}

// Another branch's copy goes with its lines and repayments, after a question
// and with the void right; it is neither logged nor announced.
bool CChargeHistoryCommands::DeleteRemote(const QString &focusedId)
{
    if (!HasFocus(focusedId))
        return false;
    CRecordsetLease rs(m_busSend);
    if (!Leased(rs))
        return false;
    const QString id = SqlQuote(focusedId);
    if (rs.Query(QStringLiteral("select fid, section from receipt where id=%1").arg(id)) <= 0
        || rs.Field("section").isEmpty()) {
        ShowMessageBox(QStringLiteral("不能删除本地收费记录！"), QString());
        return false;
    }
    const QString fid = rs.Field("fid");
    if (!AskYesNo(QStringLiteral("确定要删除其他门店的收费记录 %1 吗?").arg(fid), QString::fromUtf8(kHistoryCommandsCaption))
        || !CheckRight(m_busSend, kRightVoid, true))
        return false;
    const QStringList statements{QStringLiteral("delete from detail where receipt=%1").arg(id),
                                 QStringLiteral("delete from repayment where receipt=%1").arg(id),
                                 QStringLiteral("delete from receipt where id=%1").arg(id)};
    // The list stays painted while the deletion waits for the server.
    CSaveWait wait(m_parent, m_busSend);
    if (!wait.Run([&] { return CTransactionGuard::RunAll(rs.Get(), statements); })) {
        ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    return true;
}

bool CChargeHistoryCommands::Print(const QStringList &checkedIds, const QString &focusedId, bool second)
{
    if (CurrentPatient(true).isEmpty())
        return false;
    QStringList ids;
    for (const QString &id : checkedIds) {
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    if (!focusedId.isEmpty() && !ids.contains(focusedId))
        ids << focusedId;
    if (ids.isEmpty()) {
        ShowMessageBox(QStringLiteral("请至少选中一个收费单，或者通过复选框选中多个收费单，进行打印！"), QString());
        return false;
    }
    // The kind follows the last receipt added to the list.
    bool registrationFee = false;
    CRecordsetLease rs(m_busSend);
    if (rs && rs.Query(QStringLiteral("select type from receipt where id=%1").arg(SqlQuote(ids.last()))) > 0)
        registrationFee = rs.Field("type").toInt() == kHistoryCommandsRegistrationFee;
    const char *kind = second ? "收费收据2" : registrationFee ? "挂号费" : "收费收据";
    m_module.PrintReceipt(ids, QString::fromUtf8(kind));
    return false;
}

// The card module asks the user first and leaves the crediting to this
// transaction, which waits for the server off the interface thread: the
// receipt is locked from the check to the commit and the card credits the
// points on the same connection, so a second click, here or at another
// desk, finds the score, and a failed update takes the points back.
bool CChargeHistoryCommands::Points(const QString &focusedId)
{
    if (!HasFocus(focusedId))
        return false;
    double amount = 0;
    {
        CRecordsetLease rs(m_busSend);
        if (!Leased(rs) || rs.Query(QStringLiteral("select score, fee_fact from receipt where id=%1").arg(SqlQuote(focusedId))) <= 0)
            return false;
        if (rs.Field("score").toInt() >= 1) {
            ShowMessageBox(QString::fromUtf8(kHistoryCommandsScored), QString());
            return false;
        }
        // As the list shows it: two decimals.
        amount = QString::number(rs.Field("fee_fact").toDouble(), 'f', 2).toDouble();
    }
    if (amount < 0.001) {
        ShowMessageBox(QStringLiteral("无实收金额，不能进行积分操作！"), QString());
        return false;
    }
    const QByteArray receipt = focusedId.toUtf8();
    const QByteArray patient = CurrentPatient(false).toUtf8();
    CARD_PAYMENT payment;
    payment.amount = amount;
    payment.receiptId = receipt.constData();
    payment.patientId = patient.isEmpty() ? nullptr : patient.constData();
    payment.chooseOnly = true;
    int32_t done = 0;
    BusSend<PM_CARD_ADD_POINTS>(m_busSend, &done, &payment);
    if (done == 0 || !payment.store)
        return false;
    enum class Credit { Failed, Scored, Refused, Done };
    CSaveWait wait(m_parent, m_busSend);
    const Credit credit = wait.RunFor<Credit>(
        [&] {
            CRecordsetLease rs(m_busSend);
            if (!rs)
                return Credit::Failed;
            // Run once more after a deadlock; the card's points are counted afresh.
            return CTransactionGuard::RunFor<Credit>(rs.Get(), Credit::Done, Credit::Failed, [&] {
                payment.afterCommit = nullptr;
                // A receipt deleted elsewhere is told as changed, a failed read by the wait.
                const int held = rs.Query(QStringLiteral("select score from receipt where id=%1 FOR UPDATE").arg(SqlQuote(focusedId)));
                if (held <= 0)
                    return held < 0 ? Credit::Failed : Credit::Refused;
                if (rs.Field("score").toInt() >= 1)
                    return Credit::Scored;
                if (!payment.store(rs.Get()))
                    return Credit::Refused;
                return rs.Execute(QStringLiteral("update receipt set score=%1 where id=%2").arg(payment.points).arg(SqlQuote(focusedId)))
                           ? Credit::Done
                           : Credit::Failed;
            });
        },
        {Credit::Failed});
    switch (credit) {
    case Credit::Done:
        if (payment.afterCommit)
            payment.afterCommit();
        return true;
    case Credit::Scored:
        ShowMessageBox(QString::fromUtf8(kHistoryCommandsScored), QString());
        return false;
    case Credit::Refused:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        return false;
    case Credit::Failed:
        break;
    }
    ShowMessageBox(wait.FailureText(), QString());
    return false;
}

bool CChargeHistoryCommands::Revisit(const QString &focusedId)
{
    if (!HasFocus(focusedId))
        return false;
    REVIEW_REQUEST request;
    {
        CRecordsetLease rs(m_busSend);
        if (!rs || rs.Query(QStringLiteral("select * from receipt where id = %1").arg(SqlQuote(focusedId))) <= 0
            || rs.Field("iscancel").toInt() == 1) {
            ShowMessageBox(QStringLiteral("收费不存在，或者收费已作废，无法生成回访记录！"), QString());
            return false;
        }
        request.patient = rs.Field("Client");
        request.doctor = rs.Field("Server");
        request.source = focusedId;
        request.sourceKind = kReceiptSource;
        request.date = rs.Field("date");
    }
    BusSend<PM_REVIEW_NEW>(m_busSend, &request, 0);
    return false;
}

bool CChargeHistoryCommands::CheckPatientCharges(const QString &patientId)
{
    const QString patient = patientId.isEmpty() ? CurrentPatient(true) : patientId;
    if (patient.isEmpty())
        return false;
    // The voids, the refunds' card sides, the repaid sums, the bonus money
    // and the patient's totals wait for the server off the interface thread,
    // each in a transaction of its own, as the repair pass runs them on its
    // thread; the mended bonus receipts are told afterwards.
    CChargeMaintenance maintenance(m_busSend);
    QList<QByteArray> mended;
    CSaveWait wait(m_parent, m_busSend);
    if (!wait.Run([&] {
            if (!maintenance.RepairPatient(patient)
                || ChargeRepairs::StoreBonus(m_busSend, patient, mended) == ChargeRepairs::Outcome::NoConnection)
                return false;
            CRecordsetLease rs(m_busSend);
            return rs && UpdateChargeTotal(rs.Get(), patient, m_busSend);
        })) {
        ChargeRepairs::AnnounceBonus(m_busSend, mended);
        // What was mended before the failure stays; the next check goes on.
        const int stored = maintenance.Mended() + int(mended.size());
        ShowMessageBox(stored == 0 || wait.Refused()
                           ? wait.FailureText()
                           : QStringLiteral("收费检查未完成：已修复%1处，其余没有保存，请稍后重试！").arg(stored),
                       QString());
        return false;
    }
    ChargeRepairs::AnnounceBonus(m_busSend, mended);
    ShowMessageBox(QStringLiteral("已完成！"), QString());
    return true;
}
