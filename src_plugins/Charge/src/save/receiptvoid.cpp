// A void: the counter-receipt, the reopened debts and the patient's totals
// in one transaction on one connection, numbered under the numbering lock,
// which is taken before the transaction locks any row.
#include "receiptvoid.h"

#include "chargeevents.h"
#include "chargeparameters.h"
#include "chargetotalrecord.h"
#include "receiptcopy.h"
#include "receiptnumbering.h"
#include "receiptnumberlock.h"
#include "receiptrecord.h"

#include "messagebox.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "sqlquote.h"
#include "systemtexts.h"
#include "transactionguard.h"

#include <functional>

namespace {

QString VoidMoney(double value) { return QString::number(value, 'f', 6); }

void Tell(bool show, const char *text)
{
    if (show)
        ShowMessageBox(QString::fromUtf8(text), QString());
}

// The patient's totals without the voided receipt.
bool AdjustTotals(IDbRecordset *rs, PFN_BUS_SEND busSend, CReceiptRecord &voided)
{
    const QString client = voided.GetClient();
    double balance = voided.GetFeeNeed() - voided.GetFeeFact();
    double sum = -voided.GetFeeFact();
    const int held = Recordset::Query(rs, QStringLiteral("select id,balance,sum from charge_total where client=%1 FOR UPDATE").arg(SqlQuote(client)));
    if (held < 0)
        return false;   // not read: a second totals row would follow
    if (held > 0) {
        const QString id = Recordset::Field(rs, "id");
        balance += Recordset::Field(rs, "balance").toDouble();
        sum += Recordset::Field(rs, "sum").toDouble();
        return Recordset::Execute(rs, QStringLiteral("update charge_total set balance=%1,sum=%2 where id=%3")
                                          .arg(VoidMoney(balance), VoidMoney(sum), SqlQuote(id)));
    }
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CChargeTotalRecord total(rs);
    total.SetId(id);
    total.SetClient(client);
    total.SetBalance(balance);
    total.SetSum(sum);
    return total.Insert();
}

// What a void is given, asked before its statements, and what it writes.
struct VoidRun {
    PFN_BUS_SEND busSend;
    QString receiptId;
    QString client;   // empty when the receipt was not found
    QString patientName;
    ChargeParameters parameters;
    const VoidRules *rules;
    CReceiptRecord voided;
    CReceiptRecord counter;
    ReceiptCopy::WrittenLines lines;
};

// The void's rows and log lines inside the caller's transaction: the failure's
// message, or nullptr when all are written.
const char *WriteVoid(IDbRecordset *rs, VoidRun &run)
{
    const PFN_BUS_SEND busSend = run.busSend;
    const QString &receiptId = run.receiptId;
    CReceiptRecord &voided = run.voided;
    CReceiptRecord &counter = run.counter;
    // A second run after a deadlock starts afresh: the first one's rows,
    // number and log lines were rolled back.
    voided = CReceiptRecord(rs);
    counter = CReceiptRecord();
    run.lines = {};
    // His row shared before the receipt's: a deletion waits for the void or refuses it.
    if (!run.client.isEmpty()) {
        const SubjectLock patient = LockPatientForSave(rs, run.client);
        if (patient != SubjectLock::Held)
            return patient == SubjectLock::Gone ? kPatientGoneText : "查询数据出错!";
    }
    // A failed read is the server's trouble (the wait tells it), an
    // empty one a receipt deleted elsewhere.
    const int held = Recordset::Query(rs, QStringLiteral("select * from receipt where id=%1 FOR UPDATE").arg(SqlQuote(receiptId)));
    if (held <= 0)
        return held < 0 ? "查询数据出错!" : SystemText::kChangedElsewhere;
    voided.CopyRow();
    voided.m_pRecordset = nullptr;
    // Two desks voiding at once: the second finds the first's counter-receipt.
    if (voided.GetIscancel() != 0
        && Recordset::Query(rs, QStringLiteral("select id from receipt where original=%1").arg(SqlQuote(receiptId))) > 0)
        return "该数据收费记录已经被作废了!";
    // Another desk may have paid, voided or repaid it since the user was asked.
    if (run.rules) {
        if (const char *refusal = VoidRefusal(rs, voided, *run.rules, true))
            return refusal;
    }
    QString counterId;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &counterId);
    if (!ReceiptCopy::WriteNegatedLines(rs, busSend, receiptId, counterId, run.lines)
        || !AdjustTotals(rs, busSend, voided)
        || !Recordset::Execute(rs, QStringLiteral("update receipt set iscancel=1, bCheck=0 where id=%1").arg(SqlQuote(receiptId))))
        return "操作数据出错!";
    counter.CopyValues(&voided);
    counter.GetValueMap()->remove(QStringLiteral("printnumber"));
    ReceiptCopy::NegateAmounts(counter);
    counter.SetScore(voided.GetScore());
    counter.SetId(counterId);
    counter.SetIscancel(1);
    counter.SetNote(QStringLiteral("原票据号：%1").arg(voided.GetFid()));
    const std::optional<QString> number = CReceiptNumbering(busSend).MakeReceiptNo(run.parameters.code);
    if (!number)
        return "保存作废单据出错!";
    counter.SetFid(*number);
    counter.SetOriginal(receiptId);
    counter.SetBCheck(0);
    counter.m_pRecordset = rs;
    const bool inserted = ReceiptCopy::InsertWithSection(counter);
    counter.m_pRecordset = nullptr;
    // The entry the numbering counts, in the transaction and under the
    // lock: without it the next receipt would get this number again.
    const bool logged = inserted
                        && LogChargeChange(busSend, "新增", "收费单", counterId,
                                           QStringLiteral("患者：%1,票据号：%2, 作废记录").arg(run.patientName, *number),
                                           NET_CHARGE_RECEIPT_ADDED, rs)
                        && ReceiptCopy::LogLines(rs, busSend, run.lines, run.patientName, voided.GetFid())
                        && LogChargeChange(busSend, "作废", "收费单", receiptId,
                                           QStringLiteral("患者：%1,应付：%2,实收：%3")
                                               .arg(run.patientName, QString::number(voided.GetFeeNeed(), 'f', 2),
                                                    QString::number(voided.GetFeeFact(), 'f', 2)),
                                           NET_CHARGE_RECEIPT_CHANGED, rs);
    return logged ? nullptr : "保存作废单据出错!";
}

} // namespace

const char *VoidRefusal(IDbRecordset *rs, CReceiptRecord &receipt, const VoidRules &rules, bool locking)
{
    if (!rules.headOffice && !receipt.GetSection().isEmpty())
        return "无法作废其他门店的收费票据！";
    if (receipt.GetIscancel() != 0)
        return "该数据收费记录已经被作废了!";
    if (rules.paidNeedsRefund && receipt.GetIspayed() != 0)
        return "该数据收费记录已经收费，不能作废，请选择退费!";
    const int repaid = Recordset::Query(rs, QStringLiteral("select id from detail where receipt=%1 and debt > 0.001%2")
                                                .arg(SqlQuote(receipt.GetId()), locking ? QStringLiteral(" FOR UPDATE") : QString()));
    if (repaid < 0)
        return "查询数据出错!";   // unread is not "not repaid"
    if (repaid > 0)
        return "该收费单已被还款，不能作废！";
    return nullptr;
}

bool CancelReceipt(PFN_BUS_SEND busSend, const QString &receiptId, bool showMessages, const VoidRules *rules,
                   QWidget *waitWindow, bool *stored)
{
    if (stored)
        *stored = false;
    CRecordsetLease lease(busSend);
    if (!lease) {
        Tell(showMessages, SystemText::kOperationFailed);
        return false;
    }
    IDbRecordset *rs = lease.Get();
    // Asked before the statements: the patient module and the parameters
    // answer on the interface thread. A receipt's patient never changes.
    VoidRun run{busSend, receiptId, QString(), QString(), ChargeParameters(), rules, {}, {}, {}};
    if (lease.Query(QStringLiteral("select client from receipt where id=%1").arg(SqlQuote(receiptId))) > 0)
        run.client = lease.Field("client");
    if (!run.client.isEmpty())
        run.patientName = ReceiptCopy::PatientName(busSend, run.client);
    run.parameters.LoadNumbering(busSend);
    CReceiptNumberLock numberLock(rs);
    CReceiptRecord &voided = run.voided;
    CReceiptRecord &counter = run.counter;
    const ReceiptCopy::WrittenLines &lines = run.lines;
    // The failure's message, or nullptr once committed; the transaction is
    // rolled back before the user sees the message.
    const auto store = [&]() -> const char * {
        // The numbering lock before any row, as a new receipt's save takes them.
        if (!numberLock.Acquire())
            return "保存作废单据出错!";
        return CTransactionGuard::RunFor<const char *>(rs, nullptr, "保存作废单据出错!", [&] { return WriteVoid(rs, run); });
    };
    const char *failure = nullptr;
    QString busy;
    bool cardDone = false;
    std::function<void()> cardAfterCommit;
    if (waitWindow) {
        // The card side waits for the server with the void; the card
        // module's follow-up runs after the void's announcements, as ever.
        CSaveWait wait(waitWindow, busSend);
        const bool done = wait.Run([&] {
            if ((failure = store()) != nullptr)
                return false;
            numberLock.Release();
            cardDone = ReverseCardSide(busSend, receiptId, counter.GetId(), &cardAfterCommit);
            return true;
        });
        // The window's own save still runs: nothing was tried here.
        if (wait.Refused())
            return false;
        if (!done && wait.ServerTrouble())
            busy = wait.FailureText();
    } else {
        failure = store();
    }
    numberLock.Release();
    if (failure) {
        if (showMessages)
            ShowMessageBox(busy.isEmpty() ? QString::fromUtf8(failure) : busy, QString());
        return false;
    }
    if (stored)
        *stored = true;
    ReceiptCopy::AnnounceLines(busSend, lines);
    ReceiptCopy::AnnounceReceipt(busSend, NET_CHARGE_RECEIPT_CHANGED, receiptId, voided.GetClient());
    ReceiptCopy::AnnounceReceipt(busSend, NET_CHARGE_RECEIPT_ADDED, counter.GetId(), counter.GetClient());
    AnnounceChargeChange(busSend, NET_CHARGE_RECEIPT_VOIDED, receiptId.toUtf8());
    if (!waitWindow)
        return ReverseCardSide(busSend, receiptId, counter.GetId());
    if (cardAfterCommit)
        cardAfterCommit();
    return cardDone;
}

bool ReverseCardSide(PFN_BUS_SEND busSend, const QString &receiptId, const QString &reverseId,
                     std::function<void()> *handBack)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return false;
    std::function<void()> afterCommit;
    const QByteArray receipt = receiptId.toUtf8();
    const QByteArray reverse = reverseId.toUtf8();
    const bool stored = CTransactionGuard::Run(lease.Get(), [&] {
        afterCommit = nullptr;
        if (lease.Query(QStringLiteral("select id from receipt where id=%1 FOR UPDATE").arg(SqlQuote(receiptId))) <= 0)
            return false;
        const CARD_VOID cardVoid{receipt.constData(), reverse.constData(), lease.Get(), &afterCommit};
        int32_t handled = 0;
        BusSend<PM_CARD_VOID_RECEIPT>(busSend, &cardVoid, &handled);
        return handled != 0;
    });
    if (!stored)
        return false;
    if (handBack)
        *handBack = std::move(afterCommit);
    else if (afterCommit)
        afterCommit();
    return true;
}
