// The writing half of a charge save, in one transaction.
#include "chargesave.h"

#include "patientlock.h"

#include "chargeevents.h"
#include "chargemodule.h"
#include "chargetotalrecord.h"
#include "detailrecord.h"
#include "historyqueries.h"
#include "planqueries.h"
#include "receiptnumberlock.h"
#include "receiptqueries.h"
#include "repaymentrecord.h"

#include "formatamount.h"
#include "recordsetlease.h"
#include "savefailure.h"
#include "savewait.h"
#include "systemtexts.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

QString SaveMoney(double value) { return QString::number(value, 'f', 6); }

bool Exec(IDbRecordset *rs, const QString &sql) { return rs->Execute(sql.toUtf8().constData()); }

} // namespace

CChargeSave::CChargeSave(CChargeModule &module)
    : m_module(module)
    , m_busSend(module.BusSend())
{
}

CChargeSave::~CChargeSave() = default;

QString CChargeSave::Message(Failure failure)
{
    switch (failure) {
    case Failure::Changed:
        return QStringLiteral("本收费单已被修改，无法收费！");
    case Failure::Reversal:
        return QStringLiteral("该收费已有退费申请，无法修改! 请先审核退费申请！");
    case Failure::Card:
        return QStringLiteral("会员卡支付失败，请重新收费！");
    case Failure::Details:
        return QStringLiteral("收费明细保存失败！！！请将现在的界面截图并联系软件技术支持！！");
    case Failure::Repayments:
        return QStringLiteral("收费补交欠费明细保存失败！！！请将现在的界面截图并联系软件技术支持！！");
    case Failure::Receipt:
        return QStringLiteral("收费单保存失败！！！请将现在的界面截图并联系软件技术支持！！");
    case Failure::Log:
        return QStringLiteral("收费日志生成失败，收费失败，请重新收费！");
    case Failure::PlanItemCharged:
        return QStringLiteral("该治疗明细已收费，请刷新后重试！");
    case Failure::PlanChanged:
        return QString::fromUtf8(SystemText::kChangedElsewhere);
    case Failure::ServerTrouble:
        return QString::fromUtf8(SystemText::kDatabaseBusy);
    case Failure::PatientGone:
        return QString::fromUtf8(kPatientGoneText);
    case Failure::WorkerGone:
        return QString::fromUtf8(kWorkerGoneText);
    default:
        return QString();
    }
}

QString CChargeSave::Told(Failure failure, const ChargeSaveInput &input)
{
    const bool refused = failure == Failure::UsesSpent || failure == Failure::TooLong
                         || (failure == Failure::Card && !input.refusal.isEmpty());
    return refused ? input.refusal : Message(failure == Failure::NoConnection ? Failure::ServerTrouble : failure);
}

QString CChargeSave::NewId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}

CChargeSave::Failure CChargeSave::Run(ChargeSaveInput &input, const std::function<bool(IDbRecordset *)> &writeLog)
{
    input.refusal.clear();
    CRecordsetLease lease(m_busSend);
    if (!lease)
        return Failure::NoConnection;
    IDbRecordset *rs = lease.Get();
    // The card dialog waits for the cashier while nothing is locked.
    if (const Failure chosen = ChooseCard(input); chosen != Failure::None)
        return chosen;
    CReceiptNumberLock numberLock(rs);
    auto failure = Failure::Receipt;
    const auto store = [&] {
        failure = Store(rs, numberLock, input, writeLog);
        return failure == Failure::None;
    };
    if (input.waitWindow) {
        // The window stays painted while the save waits for the server, and
        // the wait tells a statement failed by a busy or lost server.
        CSaveWait wait(input.waitWindow, m_busSend);
        wait.WatchConnection(rs);
        if (!wait.Run(store) && wait.ServerTrouble() && StatementFailed(failure, input))
            failure = Failure::ServerTrouble;
    } else {
        store();
    }
    if (failure == Failure::None && m_cardAfterCommit)
        m_cardAfterCommit();
    m_cardAfterCommit = nullptr;
    if (failure == Failure::None && m_usesAfterCommit)
        m_usesAfterCommit();
    m_usesAfterCommit = nullptr;
    if (failure == Failure::None && m_linkedPlan)
        PlanQueries::AnnounceLinked(m_busSend, *m_linkedPlan);
    m_linkedPlan.reset();
    numberLock.Release();
    if (failure != Failure::None) {
        for (ChargeSaveLine &line : input.lines)
            line.newId.clear();
        for (ChargeSaveRepayment &repayment : input.repayments)
            repayment.newId.clear();
    }
    return failure;
}

// A failure that is no answer of the server's (a refusal, a row changed
// elsewhere) but a statement that did not run.
bool CChargeSave::StatementFailed(Failure failure, const ChargeSaveInput &input)
{
    switch (failure) {
    case Failure::Details:
    case Failure::Repayments:
    case Failure::Receipt:
    case Failure::Log:
        return true;
    case Failure::Card:
        return input.refusal.isEmpty();
    default:
        return false;
    }
}

// The transaction; touches no widget (it runs while the window waits).
CChargeSave::Failure CChargeSave::Store(IDbRecordset *rs, CReceiptNumberLock &numberLock, ChargeSaveInput &input,
                                        const std::function<bool(IDbRecordset *)> &writeLog)
{
    // The numbering lock comes first, before any row: the order of save/README.md.
    // Every save takes it, numbered or not: the saves of one database follow
    // one another, so two desks' lines never meet in the day summary's rows
    // or in the gaps of the lines' keys its triggers read.
    if (!numberLock.Acquire())
        return Failure::Receipt;
    // A second run after a deadlock starts from the input as given: the
    // first one's card points, numbers and new ids were rolled back.
    const ChargeSaveInput given = input;
    const Failure failure = CTransactionGuard::RunFor<Failure>(rs, Failure::None, Failure::Receipt, [&] {
        input = given;
        m_linkedPlan.reset();
        const Failure written = Write(rs, input);
        if (written == Failure::None && !(writeLog(rs) && LogLines(rs, input)))
            return Failure::Log;
        return written;
    });
    return RefusedValue(failure, input);
}

// A value the server refused as too long or out of range: TooLong, with the
// field named in the input's refusal.
CChargeSave::Failure CChargeSave::RefusedValue(Failure failure, ChargeSaveInput &input)
{
    if (failure != Failure::Details && failure != Failure::Repayments && failure != Failure::Receipt)
        return failure;
    CDetailRecord line;
    const QString text = RefusedValueOr(m_busSend, {&input.receipt, &line}, QString());
    if (text.isEmpty())
        return failure;
    input.refusal = text;
    return Failure::TooLong;
}

QString RefusedValueOr(PFN_BUS_SEND busSend, std::initializer_list<CTableRecord *> records, const QString &otherwise)
{
    return RefusedTextOr(SaveFailureText(busSend), records, otherwise);
}

QString RefusedTextOr(const QString &text, std::initializer_list<CTableRecord *> records, const QString &otherwise)
{
    const QString tooLong = QString::fromUtf8(SystemText::kTooLong);
    if (!text.startsWith(tooLong))
        return otherwise;
    const QString column = text.mid(tooLong.size());
    for (CTableRecord *record : records) {
        for (const TABLE_FIELD &field : record->GetFieldList()) {
            if (field.name.compare(column, Qt::CaseInsensitive) == 0 && !field.caption.isEmpty())
                return tooLong + field.caption;
        }
    }
    return text;
}

CChargeSave::Failure CChargeSave::Write(IDbRecordset *rs, ChargeSaveInput &input)
{
    // His row shared until the commit: a deletion under way waits for this
    // save, and one begun before it is refused here.
    if (const auto refused = RefusalOf(LockPatientForSave(rs, input.receipt.GetClient()), Failure::PatientGone, Failure::Receipt))
        return *refused;
    // Then the workers it names anew, in id order: a replacement moving
    // their receipts waits for this save, and one begun before it refuses it.
    if (const auto refused = RefusalOf(LockWrittenWorkersForSave(rs, input.receipt, CReceiptRecord::WorkerColumns()),
                                       Failure::WorkerGone, Failure::Receipt))
        return *refused;
    if (!input.isNew) {
        const Failure stored = CheckStored(rs, input);
        if (stored != Failure::None)
            return stored;
    }
    // The receipt's row with its card part before the card: the card pays
    // no more than the part stored.
    const Failure receipt = SaveReceipt(rs, input);
    if (receipt != Failure::None)
        return receipt;
    if (!PayByCard(rs, input))
        return Failure::Card;
    const Failure uses = StoreCardUses(rs, input);
    if (uses != Failure::None)
        return uses;
    if (!SaveDetails(rs, input))
        return Failure::Details;
    if (input.strict && !SaveRepayments(rs, input))
        return Failure::Repayments;
    const Failure plan = LinkPlanItems(rs, input);
    if (plan != Failure::None)
        return plan;
    if (!UpdateChargeTotal(rs, input.receipt.GetClient(), m_busSend))
        return Failure::Receipt;
    return Failure::None;
}

// The receipt is locked against other desks until the commit. Every column
// counts: a card part, a split, points, a print count or a refund's type
// written meanwhile would otherwise be charged again or reverted.
CChargeSave::Failure CChargeSave::CheckStored(IDbRecordset *rs, ChargeSaveInput &input)
{
    const QString id = input.receipt.GetId();
    // A failed read is a statement failed (the wait tells the server's
    // trouble), an empty one a receipt deleted elsewhere.
    const int held = Recordset::Query(rs, QStringLiteral("select * from receipt where id=%1 FOR UPDATE").arg(SqlQuote(id)));
    if (held <= 0)
        return held < 0 ? Failure::Receipt : Failure::Changed;
    CReceiptRecord stored(rs);
    stored.CopyRow();
    stored.m_pRecordset = nullptr;
    for (const TABLE_FIELD &field : stored.GetFieldList()) {
        if (stored.GetValue(field.name) != input.receipt.LoadedValue(field.name))
            return Failure::Changed;
    }
    if (stored.GetIscancel() != 0)
        return Failure::Changed;
    // A pending refund pays back what the receipt holds when it is approved.
    // Whoever files one locks this row first, so this read, the first
    // plain one of the transaction, sees every request made before the lock.
    if (HistoryQueries::HasOpenReversal(rs, id))
        return Failure::Reversal;
    return Failure::None;
}

CChargeSave::Failure CChargeSave::ChooseCard(ChargeSaveInput &input)
{
    m_cardChoice.reset();
    if (input.cardPay <= 0.001)
        return Failure::None;
    m_cardChoice = std::make_unique<CardChoice>();
    CardChoice &choice = *m_cardChoice;
    choice.card = input.cardId.toUtf8();
    choice.receipt = input.receipt.GetId().toUtf8();
    choice.patient = input.receipt.GetClient().toUtf8();
    choice.payment.amount = input.cardPay;
    choice.payment.cardId = choice.card.isEmpty() ? nullptr : choice.card.constData();
    choice.payment.receiptId = choice.receipt.constData();
    choice.payment.patientId = choice.patient.constData();
    choice.payment.chooseOnly = true;
    // Left as it is when no card module answers.
    constexpr int32_t kUnanswered = -1;
    int32_t done = kUnanswered;
    BusSend<PM_CARD_PAY>(m_busSend, &done, &choice.payment);
    if (done == kUnanswered)
        return Failure::Card;
    return done != 0 && choice.payment.store ? Failure::None : Failure::CardClosed;
}

// What the cashier confirmed, written on the save's connection; the card's
// balance and what it paid for the receipt are checked again there. The
// points and gift money it gave go to the receipt's row.
bool CChargeSave::PayByCard(IDbRecordset *rs, ChargeSaveInput &input)
{
    if (!m_cardChoice)
        return true;
    CARD_PAYMENT &payment = m_cardChoice->payment;
    payment.connection = rs;
    payment.refusal.clear();
    if (!payment.store(rs)) {
        input.refusal = payment.refusal;
        return false;
    }
    m_cardAfterCommit = std::move(payment.afterCommit);
    if (payment.points == 0 && qAbs(payment.bonus) < 0.001)
        return true;
    input.receipt.SetScore(input.receipt.GetScore() + payment.points);
    input.receipt.SetFactBonus(input.receipt.GetFactBonus() + payment.bonus);
    return WriteReceipt(rs, input, false) == Failure::None;
}

// The promotion's use and the limited items' uses, counted again under
// their locks: a use another desk took since the pricing refuses the save.
CChargeSave::Failure CChargeSave::StoreCardUses(IDbRecordset *rs, ChargeSaveInput &input)
{
    if (!input.card)
        return Failure::None;
    CARD_CONTEXT card = *input.card;
    card.receipt = input.receipt.GetId();
    CARD_USAGE_STORE store;
    store.connection = rs;
    BusSend<PM_CARD_COMMIT_PLAN_USAGE>(m_busSend, &card, &store);
    input.refusal = store.refusal;
    if (!store.refusal.isEmpty())
        return Failure::UsesSpent;
    m_usesAfterCommit = std::move(store.afterCommit);
    return Failure::None;
}

bool CChargeSave::SaveDetails(IDbRecordset *rs, ChargeSaveInput &input)
{
    const QString receiptId = input.receipt.GetId();
    // In the day summary's key order (item, category, finance category): two
    // desks adding to the same summary rows lock them in one order and never
    // wait on each other in a circle.
    QList<ChargeSaveLine *> ordered;
    for (ChargeSaveLine &line : input.lines)
        ordered << &line;
    std::stable_sort(ordered.begin(), ordered.end(), [](const ChargeSaveLine *a, const ChargeSaveLine *b) {
        return std::tuple(a->name.toCaseFolded(), a->finance, a->finance2)
               < std::tuple(b->name.toCaseFolded(), b->finance, b->finance2);
    });
    for (ChargeSaveLine *each : ordered) {
        ChargeSaveLine &line = *each;
        if (line.id.isEmpty()) {
            CDetailRecord detail(rs);
            line.newId = NewId();
            detail.SetId(line.newId);
            detail.SetReceipt(receiptId);
            detail.SetName(line.name);
            detail.SetAlias(line.alias);
            detail.SetUnit(line.unit);
            detail.SetFinance(line.finance);
            detail.SetCategory(m_module.Cache().GetTopCategoryId(line.finance));
            detail.SetFinance2(line.finance2);
            detail.SetPrice(line.price);
            detail.SetNo(line.no);
            detail.SetQuantity(line.quantity);
            detail.SetRatio(line.ratio);
            detail.SetFee(line.fee);
            detail.SetDiscountFee(line.discountFee);
            detail.SetBBlock(line.bBlock);
            detail.SetStdid(line.stdid);
            detail.SetDescription(line.description);
            detail.SetInputdate(input.now);
            if (input.strict)
                detail.SetFactPay(line.factPay);
            if (!detail.Insert())
                return false;
            continue;
        }
        if (line.changed
            && !Exec(rs, QStringLiteral("update detail set price=%1, quantity=%2, ratio=%3, fee=%4, discount_fee=%5, "
                                        "bBlock=%6, description=%7 where id=%8 limit 1")
                             .arg(SaveMoney(line.price), SaveMoney(line.quantity), SaveMoney(line.ratio), SaveMoney(line.fee),
                                  SaveMoney(line.discountFee))
                             .arg(line.bBlock)
                             .arg(SqlQuote(line.description), SqlQuote(line.id))))
            return false;
        if (input.strict && line.factChanged
            && !Exec(rs, QStringLiteral("update detail set fact_pay=%1, bBlock=%2 where id=%3")
                             .arg(SaveMoney(line.factPay))
                             .arg(line.bBlock)
                             .arg(SqlQuote(line.id))))
            return false;
    }
    for (const QString &id : input.deletedDetails) {
        if (!Exec(rs, QStringLiteral("delete from detail where id=%1").arg(SqlQuote(id))))
            return false;
    }
    return true;
}

bool CChargeSave::SaveRepayments(IDbRecordset *rs, ChargeSaveInput &input)
{
    for (const QString &id : input.deletedRepayments) {
        if (rs->Query(QStringLiteral("select detail, fact_pay from repayment where id=%1")
                          .arg(SqlQuote(id))
                          .toUtf8()
                          .constData())
            <= 0)
            continue;
        const QString detail = QString::fromUtf8(rs->GetField("detail"));
        const double paid = QString::fromUtf8(rs->GetField("fact_pay")).toDouble();
        if (!Exec(rs, QStringLiteral("update detail set debt = debt - %1 where id=%2").arg(SaveMoney(paid), SqlQuote(detail)))
            || !Exec(rs, QStringLiteral("delete from repayment where id=%1").arg(SqlQuote(id))))
            return false;
    }
    for (ChargeSaveRepayment &repayment : input.repayments) {
        if (repayment.amount < 0.001)
            continue;
        CRepaymentRecord record(rs);
        repayment.newId = NewId();
        record.SetId(repayment.newId);
        record.SetFactPay(repayment.amount);
        record.SetDetail(repayment.detailId);
        record.SetCategory(repayment.category);
        record.SetFinance(repayment.finance);
        record.SetAlias(repayment.alias);
        record.SetName(repayment.name);
        record.SetRepay(repayment.repay);
        record.SetFinance2(repayment.finance2);
        record.SetReceipt(input.receipt.GetId());
        record.SetInputdate(input.now);
        if (!record.Insert()
            || !Exec(rs, QStringLiteral("update detail set debt = debt + %1 where id=%2")
                             .arg(SaveMoney(repayment.amount), SqlQuote(repayment.detailId))))
            return false;
    }
    return true;
}

// A new number is made under the named lock Run took first; Run releases
// it after the log entry that counts the number.
CChargeSave::Failure CChargeSave::SaveReceipt(IDbRecordset *rs, ChargeSaveInput &input)
{
    if (input.makeNumber) {
        const std::optional<QString> number = m_module.Numbering().MakeReceiptNo(m_module.Parameters().code);
        if (!number)
            return Failure::Receipt;
        input.receipt.SetFid(*number);
    }
    return WriteReceipt(rs, input, input.isNew);
}

CChargeSave::Failure CChargeSave::WriteReceipt(IDbRecordset *rs, ChargeSaveInput &input, bool insert)
{
    input.receipt.m_pRecordset = rs;
    const CTableRecord::WriteResult written = input.receipt.Write(insert);
    input.receipt.m_pRecordset = nullptr;
    if (written == CTableRecord::WriteResult::ChangedElsewhere)
        return Failure::Changed;
    if (written != CTableRecord::WriteResult::Done)
        return Failure::Receipt;
    // The row as stored is what a later save of the same dialog compares.
    return ReceiptQueries::LoadReceipt(rs, input.receipt.GetId(), input.receipt) ? Failure::None : Failure::Receipt;
}

// The plan items the receipt charges, linked under their locks: an item
// another desk charged meanwhile refuses the whole save.
CChargeSave::Failure CChargeSave::LinkPlanItems(IDbRecordset *rs, ChargeSaveInput &input)
{
    if (input.planItems.isEmpty())
        return Failure::None;
    auto linked = std::make_unique<PlanQueries::LinkedPlan>();
    switch (PlanQueries::LinkItemsToReceipt(rs, input.planId, input.receipt.GetId(), input.planItems, linked.get())) {
    case PlanQueries::LinkResult::Linked:
        m_linkedPlan = std::move(linked);
        return Failure::None;
    case PlanQueries::LinkResult::AlreadyCharged:
        return Failure::PlanItemCharged;
    case PlanQueries::LinkResult::ChangedElsewhere:
        return Failure::PlanChanged;
    case PlanQueries::LinkResult::Failed:
        break;
    }
    return Failure::Receipt;
}

// The lines' and repayments' log entries, beside the receipt's in the
// transaction: the transfer station makes its tasks from them.
bool CChargeSave::LogLines(IDbRecordset *rs, ChargeSaveInput &input)
{
    const QString receiptId = input.receipt.GetId();
    for (const ChargeSaveLine &line : input.lines) {
        if (!line.newId.isEmpty()) {
            if (!LogChargeChange(m_busSend, "新增", "收费明细", line.newId,
                                 QStringLiteral("名称：%1, 数量：%2, 金额：%3, 折后金额：%4, 收费单：%5")
                                     .arg(line.name, FormatAmount(line.quantity), FormatAmount(line.fee),
                                          FormatAmount(line.discountFee), receiptId),
                                 NET_CHARGE_DETAIL_ADDED, rs))
                return false;
        } else if (line.changed || line.factChanged) {
            if (!LogChargeChange(m_busSend, "修改", "收费明细", line.id,
                                 QStringLiteral("price=%1, quantity=%2, ratio=%3, fee=%4, discount_fee=%5, fact_pay=%6, bBlock=%7")
                                     .arg(FormatAmount(line.price), FormatAmount(line.quantity), FormatAmount(line.ratio),
                                          FormatAmount(line.fee), FormatAmount(line.discountFee), FormatAmount(line.factPay))
                                     .arg(line.bBlock),
                                 NET_CHARGE_DETAIL_CHANGED, rs))
                return false;
        }
    }
    for (const QString &id : input.deletedDetails) {
        if (!LogChargeChange(m_busSend, "删除", "收费明细", id, QStringLiteral("收费单：%1的明细").arg(receiptId),
                             NET_CHARGE_DETAIL_DELETED, rs))
            return false;
    }
    if (!input.strict)
        return true;
    for (const QString &id : input.deletedRepayments) {
        if (!LogChargeChange(m_busSend, "删除", "收费还款明细", id, QStringLiteral("还款明细id：%1").arg(id),
                             NET_CHARGE_REPAYMENT_DELETED, rs))
            return false;
    }
    for (const ChargeSaveRepayment &repayment : input.repayments) {
        if (!repayment.newId.isEmpty()
            && !LogChargeChange(m_busSend, "新增", "收费还款明细", repayment.newId,
                                QStringLiteral("名称：%1, 还款金额：%2, 收费单：%3")
                                    .arg(repayment.name, FormatAmount(repayment.amount), receiptId),
                                NET_CHARGE_REPAYMENT_ADDED, rs))
            return false;
    }
    return true;
}

// The sum reads the receipts as committed (a locking read), so a desk that
// saved another receipt of the patient meanwhile is not summed away.
bool UpdateChargeTotal(IDbRecordset *rs, const QString &patientId, PFN_BUS_SEND busSend)
{
    const QString client = SqlQuote(patientId);
    double sum = 0;
    double balance = 0;
    // A read that failed (a lock wait ended) is no sum of 0 and no missing row.
    const int sums = rs->Query(QStringLiteral("select sum(fee_fact) as sum, sum(fee_fact - fee_need) as balance,client from receipt "
                                              "where client=%1 and section=''%2 group by client LOCK IN SHARE MODE")
                                   .arg(client, ReceiptQueries::NotRejectedRefund())
                                   .toUtf8()
                                   .constData());
    if (sums < 0)
        return false;
    if (sums > 0) {
        sum = QString::fromUtf8(rs->GetField("sum")).toDouble();
        balance = QString::fromUtf8(rs->GetField("balance")).toDouble();
    }
    const int totals = rs->Query(QStringLiteral("select id from charge_total where client=%1 FOR UPDATE").arg(client).toUtf8().constData());
    if (totals < 0)
        return false;
    if (totals > 0) {
        const QString id = QString::fromUtf8(rs->GetField("id"));
        return Exec(rs, QStringLiteral("update charge_total set sum=%1,balance=%2 where id=%3")
                            .arg(SaveMoney(sum), SaveMoney(balance), SqlQuote(id)));
    }
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CChargeTotalRecord total(rs);
    total.SetId(id);
    total.SetClient(patientId);
    total.SetBalance(balance);
    total.SetSum(sum);
    return total.Insert();
}
