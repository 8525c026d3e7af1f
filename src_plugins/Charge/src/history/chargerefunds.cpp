// The refund request, the payment that approves it and the rejection.
#include "chargerefunds.h"

#include "cdlgrefundpayment.h"
#include "chargeevents.h"
#include "chargemodule.h"
#include "chargesave.h"
#include "receiptcopy.h"
#include "receiptnumberlock.h"
#include "receiptrecord.h"

#include "checkright.h"
#include "hostnow.h"
#include "messagebox.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "sqlquote.h"
#include "systemtexts.h"
#include "transactionguard.h"

#include <QDateTime>

namespace {

// Type 3 stands on both sides of a refund: CreateRefundRequest gives it to the refund receipt, and
// WritePayment puts it on the receipt that was refunded. Only the column original tells them
// apart: filled on the refund, empty on an ordinary receipt that was given back.
constexpr int kRefundsRefund = 3;
// Without this right a user can refund only receipts whose oper_time falls on the host's current
// day.
constexpr int kRightAnyDay = 260;
const char kRefundsCaption[] = "票据作废（冲正）提示";

} // namespace

// The lambda keeps a reference to the module, as m_module does, so the module must outlive this
// object. ApproveRefund goes on only when the result equals QDialog::Accepted, so a replacement
// must return that value for success.
CChargeRefunds::CChargeRefunds(CChargeModule &module)
    : runPayment([&module](const RefundRow &row) {
        CDlgRefundPayment dialog(module, row);
        return dialog.DoModal();
    })
    , m_module(module)
    , m_busSend(module.BusSend())
{
}

// Reads the host's clock anew on each call, so the day check in Refusal and the stamps on a new
// refund follow the same clock.
QString CChargeRefunds::Now(const char *format)
{
    const QDateTime now = HostNow(m_busSend);
    return now.toString(QString::fromUtf8(format));
}

// The first rule that fails gives the message. The checks run on the caller's recordset and
// replace its result, so a caller must query again before it reads a row from it.
QString CChargeRefunds::Refusal(IDbRecordset *rs, const QString &receiptId)
{
    const QString id = SqlQuote(receiptId);
    // A failed read is the server's trouble (the wait tells it), an empty
    // one a receipt deleted elsewhere.
    const int held = Recordset::Query(
        rs, QStringLiteral("select oper_time,iscancel, ispayed, type, section, original from receipt where id=%1 FOR UPDATE")
                .arg(id));
    if (held <= 0)
        return held < 0 ? QStringLiteral("查询数据出错!") : QString::fromUtf8(SystemText::kChangedElsewhere);
    auto field = [rs](const char *column) { return Recordset::Field(rs, column); };
    // Starts at the restrictive value: unless the host reports a head office, a receipt with a
    // filled section belongs to another branch and is refused.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    if (headOffice == 0 && !field("section").isEmpty())
        return QStringLiteral("无法将其他门店的收费票据退费！");
    if (field("iscancel").toInt() == 1)
        return QStringLiteral("该收费已作废，不能退费!");
    if (field("ispayed").toInt() == 0)
        return QStringLiteral("该收费还未收费，不能退费!");
    // An approved refund marks the receipt it refunded with the refund's type too.
    if (field("type").toInt() == kRefundsRefund)
        return field("original").isEmpty() ? QStringLiteral("该收费单已经退费，不能再次退费!")
                                           : QStringLiteral("该收费是退费记录，不能退费!");
    // The first ten characters of oper_time are its yyyy-MM-dd part, so the time of day plays no
    // role. This is the last check that reads the locked row's columns; the queries below replace
    // the result.
    if (!CheckRight(m_busSend, kRightAnyDay, false) && field("oper_time").left(10) != Now("yyyy-MM-dd"))
        return QStringLiteral("该收费非今日收费，您无权限退费!");
    // A rejected refund has iscancel=1 and does not count here, so a new request may follow a
    // rejection. A waiting or approved one blocks it.
    if (Recordset::Query(rs, QStringLiteral("select id from receipt where original=%1 and iscancel=0").arg(id)) > 0)
        return QStringLiteral("该收费单已有退费申请或者退费记录，不能再次被退费！");
    // The margin of 0.001 ignores rounding remainders: a debt of 0.0004 passes, one of 0.01
    // refuses the refund.
    if (Recordset::Query(rs, QStringLiteral("select receipt.id from receipt,detail where receipt.id=detail.receipt and "
                                            "debt > 0.001 and receipt.id=%1")
                                 .arg(id))
        > 0)
        return QStringLiteral("该收费单已被还款，不能退费，请先对还款记录进行退费/作废操作！");
    return QString();
}

// Directly without a window to keep painted.
CChargeRefunds::Stored CChargeRefunds::RunWaiting(const std::function<Stored()> &write)
{
    if (!waitWindow)
        return write();
    CSaveWait wait(waitWindow, m_busSend);
    const Stored stored = wait.RunFor<Stored>(write, {Stored::Failed});
    // Failed becomes Busy only when the wait itself met server trouble, so that the user is told
    // of the database and not of a faulty operation. Other results pass unchanged.
    return stored == Stored::Failed && wait.ServerTrouble() ? Stored::Busy : stored;
}

// Works in three stages: what needs the interface thread is gathered first, then the rows and log
// lines are written in one transaction under the numbering lock, and the announcements go out once
// it has succeeded.
bool CChargeRefunds::CreateRefundRequest(const QString &refundedId, const QString &reason, bool showErrors)
{
    CRecordsetLease lease(m_busSend);
    if (!lease) {
        if (showErrors)
            ShowMessageBox(QString::fromUtf8(SystemText::kOperationFailed), QString());
        return false;
    }
    IDbRecordset *rs = lease.Get();
    // Asked before the statements: the patient module, the login and the
    // host's clock answer on the interface thread. A receipt's patient never changes.
    const QString client = lease.Query(QStringLiteral("select client from receipt where id=%1").arg(SqlQuote(refundedId))) > 0
                               ? lease.Field("client")
                               : QString();
    const QString patientName = client.isEmpty() ? QString() : ReceiptCopy::PatientName(m_busSend, client);
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    const QString operTime = Now("yyyy-MM-dd HH:mm:ss");
    const QString day = Now("yyyyMMdd");
    CReceiptNumberLock numberLock(rs);
    CReceiptRecord refund(rs);
    ReceiptCopy::WrittenLines lines;
    // Returns the message to show, or an empty text for success. It fills refund and lines by
    // reference because the announcements at the end need them.
    const auto store = [&]() -> QString {
        // The numbering lock before any row, the order of every money path.
        if (!numberLock.Acquire())
            return QStringLiteral("保存退费单据出错!");
        // A second run after a deadlock starts afresh: the first one's rows,
        // number and log lines were rolled back.
        return CTransactionGuard::RunFor<QString>(rs, QString(), QStringLiteral("保存退费单据出错!"), [&]() -> QString {
            refund = CReceiptRecord(rs);
            lines = {};
            // His row shared before the receipts', as a charge takes them: a
            // deletion waits for the request or refuses it.
            bool patientGone = false;
            // Skipped when no patient was found for the receipt. Otherwise a failed lock has two
            // meanings, and patientGone picks the message.
            if (!client.isEmpty() && !LockPatientForSave(rs, client, patientGone))
                return patientGone ? QString::fromUtf8(kPatientGoneText) : QStringLiteral("查询数据出错!");
            // Checked again under the lock: another desk may have filed one meanwhile.
            const QString refusal = Refusal(rs, refundedId);
            if (!refusal.isEmpty())
                return refusal;
            // Refusal left the recordset on the result of its last query, so the whole receipt is
            // read again. The row lock taken there still holds, so these are the values that were
            // checked.
            if (lease.Query(QStringLiteral("select * from receipt where id=%1").arg(SqlQuote(refundedId))) <= 0)
                return QStringLiteral("查询数据出错!");
            refund.CopyRow();
            // The record is detached while the recordset serves other statements, and works on its
            // copied fields. It is attached again only for the insert.
            refund.m_pRecordset = nullptr;
            // Kept before SetFid replaces it, since the note and the log line name the old number.
            const QString refundedFid = refund.GetFid();
            QString refundId;
            BusSend<PM_DB_NEW_ID>(m_busSend, 0, &refundId);
            ReceiptCopy::NegateAmounts(refund);
            refund.SetId(refundId);
            // Both flags at 0 are the undecided state that Undecided and LockUndecided look for. A
            // copied ispayed=1 would make the request look approved at once. bCheck stays 0 until
            // ReverseCard has given back the card part.
            refund.SetIspayed(0);
            refund.SetIscancel(0);
            refund.SetBCheck(0);
            // Both values go into one arg call, so a text such as %1 typed in the reason stays as
            // typed and is not taken for a placeholder.
            refund.SetNote(QStringLiteral("退费原票据号：%1，退费原因：%2").arg(refundedFid, reason));
            // This link lets Refusal find an existing request, and tells WritePayment which
            // receipt to mark as refunded.
            refund.SetOriginal(refundedId);
            refund.SetReceiver(user);
            refund.SetPlan(QString());
            refund.SetOperTime(operTime);
            // The compact yyyyMMdd form is the one ListRefunds compares its date range with.
            refund.SetDate(day);
            refund.SetType(kRefundsRefund);
            // Drawn while the numbering lock is held. Without a number the whole transaction is
            // given up, including the patient and receipt locks.
            const std::optional<QString> number = m_module.Numbering().MakeReceiptNo(m_module.Parameters().code);
            if (!number)
                return QStringLiteral("保存退费单据出错!");
            refund.SetFid(*number);
            refund.m_pRecordset = rs;
            const bool written = ReceiptCopy::WriteNegatedLines(rs, m_busSend, refundedId, refundId, lines)
                                 && ReceiptCopy::InsertWithSection(refund);
            refund.m_pRecordset = nullptr;
            if (!written)
                return QStringLiteral("保存退费单据出错!");
            // The entry the numbering counts, in the transaction: a log that
            // cannot be written cancels the request.
            if (!LogChargeChange(m_busSend, "新增", "退费单", refundId,
                                 QStringLiteral("新增退费申请，患者：%1,退费原票据号：%2。").arg(patientName, refundedFid),
                                 NET_CHARGE_RECEIPT_ADDED, rs)
                || !ReceiptCopy::LogLines(rs, m_busSend, lines, patientName, *number))
                return QStringLiteral("新退费日志生成失败，新退费失败，请重新退费！");
            return QString();
        });
    };
    QString failure;
    if (waitWindow) {
        CSaveWait wait(waitWindow, m_busSend);
        // The assignment inside keeps the message for the user while the wait gets only success or
        // failure.
        const bool done = wait.Run([&] { return (failure = store()).isEmpty(); });
        // The window's own save still runs: nothing was tried here.
        if (wait.Refused())
            return false;
        // When the server was the cause, the wait's own text replaces the general message from the
        // store step.
        if (!done && wait.ServerTrouble())
            failure = wait.FailureText();
    } else {
        failure = store();
    }
    // Held until the transaction has ended, so the number is either stored or rolled back before
    // another desk can draw one.
    numberLock.Release();
    if (!failure.isEmpty()) {
        if (showErrors)
            ShowMessageBox(failure, QString());
        return false;
    }
    // Announced only after the transaction, so a listener that reads the receipt at once finds it
    // stored.
    ReceiptCopy::AnnounceReceipt(m_busSend, NET_CHARGE_RECEIPT_ADDED, refund.GetId(), refund.GetClient());
    ReceiptCopy::AnnounceLines(m_busSend, lines);
    return true;
}

// An early check without a row lock, which spares the user the payment dialog or the rejection for
// a refund already decided. It does not protect the write: LockUndecided asks again inside the
// transaction.
bool CChargeRefunds::Undecided(const QString &refundId, const char *decidedText)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return false;
    if (rs.Query(QStringLiteral("select ispayed, iscancel from receipt where id=%1").arg(SqlQuote(refundId))) <= 0) {
        ShowMessageBox(QStringLiteral("意外：未找到该退费单！"), QString());
        return false;
    }
    if (rs.Field("ispayed") == QLatin1String("1") || rs.Field("iscancel") == QLatin1String("1")) {
        ShowMessageBox(QString::fromUtf8(decidedText), QString());
        return false;
    }
    return true;
}

bool CChargeRefunds::ApproveRefund(const RefundRow &row)
{
    // The order matters: an empty row ends before any question, and the state is read after the
    // user's answer, so a decision made elsewhere while the question was open is noticed.
    if (row.refundId.isEmpty()
        || !AskYesNo(QStringLiteral("确定要审核通过该退费记录：%1 吗?").arg(row.fid), QString::fromUtf8(kRefundsCaption))
        || !Undecided(row.refundId, "该退费已审核，不能再次通过！"))
        return false;
    if (runPayment(row) != QDialog::Accepted)
        return false;
    ReceiptCopy::AnnounceReceipt(m_busSend, NET_CHARGE_RECEIPT_CHANGED, row.refundId, row.patientId);
    // The refunded receipt is announced as well, because the approval changed its type.
    ReceiptCopy::AnnounceReceipt(m_busSend, NET_CHARGE_RECEIPT_CHANGED, row.refundedId, row.patientId);
    return true;
}

// The refund row locked until the commit; Done while it is undecided.
CChargeRefunds::Stored CChargeRefunds::LockUndecided(CRecordsetLease &lease, const QString &refundId)
{
    // A second desk that decides the same refund waits here for the first one's commit, then reads
    // the changed flags and gets Decided.
    const int held = lease.Query(QStringLiteral("select ispayed, iscancel from receipt where id=%1 FOR UPDATE").arg(SqlQuote(refundId)));
    if (held <= 0)
        return held < 0 ? Stored::Failed : Stored::Gone;
    if (lease.Field("ispayed").toInt() != 0 || lease.Field("iscancel").toInt() != 0)
        return Stored::Decided;
    return Stored::Done;
}

// The patient's name is asked before the wait: the patient module answers on
// the interface thread; the card module's follow-up runs after it.
CChargeRefunds::Stored CChargeRefunds::StorePayment(CReceiptRecord &refund, const QString &cashier)
{
    const QString patientName = ReceiptCopy::PatientName(m_busSend, refund.GetClient());
    std::function<void()> cardAfterCommit;
    bool cardDone = false;
    const Stored stored =
        RunWaiting([&] { return StorePaymentRows(refund, cashier, patientName, cardAfterCommit, cardDone); });
    // Nothing was stored, so the card module's follow-up must not run.
    if (stored != Stored::Done)
        return stored;
    if (cardAfterCommit)
        cardAfterCommit();
    // CardPending still means the refund is approved and committed; only the card part is open.
    return cardDone ? Stored::Done : Stored::CardPending;
}

CChargeRefunds::Stored CChargeRefunds::StorePaymentRows(CReceiptRecord &refund, const QString &cashier,
                                                        const QString &patientName,
                                                        std::function<void()> &cardAfterCommit, bool &cardDone)
{
    // Takes its own lease because this may run on the worker thread.
    CRecordsetLease lease(m_busSend);
    if (!lease)
        return Stored::Failed;
    // A refused approval leaves the refund as given: the next try writes its columns again.
    return CTransactionGuard::RunForFrom(
        lease.Get(), Stored::Done, Stored::Failed,
        [&] { return WritePayment(lease, refund, cashier, patientName, cardAfterCommit, cardDone); }, refund,
        cardAfterCommit);
}

// The approval's rows and log lines inside the caller's transaction.
CChargeRefunds::Stored CChargeRefunds::WritePayment(CRecordsetLease &lease, CReceiptRecord &refund, const QString &cashier,
                                                    const QString &patientName,
                                                    std::function<void()> &cardAfterCommit, bool &cardDone)
{
    // The lock comes before any write, so a refund that is gone or decided leaves with nothing
    // changed.
    const Stored state = LockUndecided(lease, refund.GetId());
    if (state != Stored::Done)
        return state;
    refund.m_pRecordset = lease.Get();
    const bool updated = refund.Update() == CTableRecord::WriteResult::Done;
    refund.m_pRecordset = nullptr;
    // The conditions run in order and stop at the first failure. The patient's total follows both
    // receipt changes on the same connection, so it is worked out within the same transaction.
    if (!updated
        || !lease.Execute(QStringLiteral("update receipt set type=%1 where id=%2").arg(kRefundsRefund).arg(SqlQuote(refund.GetOriginal())))
        || !UpdateChargeTotal(lease.Get(), refund.GetClient(), m_busSend))
        return Stored::Failed;
    // A failed card reversal does not stop the approval; StorePayment reports it later as
    // CardPending.
    cardDone = ReverseCard(lease, refund, cardAfterCommit);
    const QString refundId = refund.GetId();
    if (!LogChargeChange(m_busSend, "退费成功", "退费单", refundId,
                         QStringLiteral("退费成功，患者：%1, 退费单:%2, %3").arg(patientName, refund.GetFid(), cashier),
                         NET_CHARGE_RECEIPT_CHANGED, lease.Get())
        || !LogChargeChange(m_busSend, "退费", "收费单", refund.GetOriginal(),
                            QStringLiteral("退费成功，修改原单据，患者：%1, 退费单id:%2, 原单据id:%3")
                                .arg(patientName, refundId, refund.GetOriginal()),
                            NET_CHARGE_RECEIPT_CHANGED, lease.Get()))
        return Stored::Failed;
    return Stored::Done;
}

// The card part goes back with the approval. When the card module cannot
// do it, whatever it wrote is taken back, bCheck stays 0, and the repair
// pass asks again.
bool CChargeRefunds::ReverseCard(CRecordsetLease &lease, CReceiptRecord &refund, std::function<void()> &afterCommit)
{
    // The savepoint allows the card module's writes to be undone alone. Without it, a failure
    // there could only be undone together with the approval.
    if (!lease.Execute(QStringLiteral("SAVEPOINT card_reversal")))
        return false;
    // Named byte arrays keep the texts alive, since cardVoid holds bare pointers into them during
    // the call.
    const QByteArray refunded = refund.GetOriginal().toUtf8();
    const QByteArray refundId = refund.GetId().toUtf8();
    const CARD_VOID cardVoid{refunded.constData(), refundId.constData(), lease.Get(), &afterCommit};
    int32_t handled = 0;
    BusSend<PM_CARD_VOID_RECEIPT>(m_busSend, &cardVoid, &handled);
    // Both must succeed: if the mark cannot be set, the card writes are taken back too, so
    // bCheck=0 reliably means the card part is still to be done.
    if (handled != 0 && lease.Execute(QStringLiteral("update receipt set bCheck=1 where id=%1").arg(SqlQuote(refund.GetId()))))
        return true;
    // The follow-up belongs to writes that are being undone, so StorePayment must not find it.
    afterCommit = nullptr;
    lease.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT card_reversal"));
    return false;
}

// The request lowered the debts the refunded receipt had repaid (its
// negated repayments); a rejection gives them back with the decision.
CChargeRefunds::Stored CChargeRefunds::StoreRejection(const RefundRow &row, const QString &patientName,
                                                      QStringList &restoredDetails)
{
    CRecordsetLease lease(m_busSend);
    if (!lease)
        return Stored::Failed;
    IDbRecordset *rs = lease.Get();
    return CTransactionGuard::RunForFrom(rs, Stored::Done, Stored::Failed, [&] {
        const Stored state = LockUndecided(lease, row.refundId);
        if (state != Stored::Done)
            return state;
        QList<QPair<QString, double>> negated;
        // The rows are collected before the updates, because those run on the same lease and would
        // disturb a result still being read.
        if (lease.Query(QStringLiteral("select detail, fact_pay from repayment where receipt=%1").arg(SqlQuote(row.refundId))) > 0)
            for (; !rs->IsEOF(); rs->MoveNext())
                negated.append({lease.Field("detail"), lease.Field("fact_pay").toDouble()});
        for (const auto &[detail, paid] : negated) {
            // The stored repayments are negative, so subtracting raises the debt: with fact_pay
            // -50 and debt 0 the statement is debt - -50.00 and gives 50. The blank before the
            // number keeps the two minus signs from forming an SQL comment.
            if (!lease.Execute(QStringLiteral("update detail set debt = debt - %1 where id=%2")
                                   .arg(QString::number(paid, 'f', 2), SqlQuote(detail))))
                return Stored::Failed;
            restoredDetails << detail;
        }
        // A rejected refund is ispayed=0 with iscancel=1. Its rows stay for the review list.
        if (!lease.Execute(QStringLiteral("update receipt set iscancel=1 where id=%1").arg(SqlQuote(row.refundId)))
            || !UpdateChargeTotal(rs, row.patientId, m_busSend)
            || !LogChargeChange(m_busSend, "退费失败", "退费单", row.refundId,
                                QStringLiteral("退费失败，患者：%1, 退费单:%2, %3").arg(patientName, row.fid, row.cashier),
                                NET_CHARGE_RECEIPT_CHANGED, rs))
            return Stored::Failed;
        return Stored::Done;
    }, restoredDetails);
}

bool CChargeRefunds::RejectRefund(const RefundRow &row)
{
    if (row.refundId.isEmpty()
        || !AskYesNo(QStringLiteral("确定要【驳回】该退费记录：%1 吗?").arg(row.fid), QString::fromUtf8(kRefundsCaption))
        || !Undecided(row.refundId, "该退费已审核，不能再次驳回！"))
        return false;
    QStringList restoredDetails;
    // Asked here, on the interface thread, because StoreRejection may run on the worker.
    const QString patientName = ReceiptCopy::PatientName(m_busSend, row.patientId);
    const Stored stored = RunWaiting([&] {
        // StoreRejection only appends, so ids from an earlier run must not remain.
        restoredDetails.clear();
        return StoreRejection(row, patientName, restoredDetails);
    });
    if (stored != Stored::Done) {
        ShowMessageBox(stored == Stored::Decided ? QStringLiteral("该退费已审核，不能再次驳回！")
                       : stored == Stored::Busy  ? QString::fromUtf8(SystemText::kDatabaseBusy)
                       : stored == Stored::Gone  ? QString::fromUtf8(SystemText::kChangedElsewhere)
                                                 : QStringLiteral("操作数据出错!"),
                       QString());
        return false;
    }
    // These details got their debt back, so each is announced along with the refund itself, after
    // the commit.
    for (const QString &detail : restoredDetails)
        AnnounceChargeChange(m_busSend, NET_CHARGE_DETAIL_CHANGED, detail.toUtf8());
    ReceiptCopy::AnnounceReceipt(m_busSend, NET_CHARGE_RECEIPT_CHANGED, row.refundId, row.patientId);
    return true;
}
