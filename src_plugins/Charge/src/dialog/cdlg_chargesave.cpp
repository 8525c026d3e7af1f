// The charge dialog's save button: every check of what the user entered,
// the receipt read back from the controls, the one-transaction save with its
// log entries, and after its commit the grid's new ids and announcements.
#include "cdlg_charge.h"
#include "paymentcontrols.h"

#include "chargeevents.h"
#include "chargemodule.h"
#include "chargenotices.h"
#include "chargesave.h"
#include "receiptqueries.h"
#include "recordsetlease.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "savepass.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {

constexpr int kSaveDialogQuick = 2;
constexpr int kRightRefund = 213;
constexpr int kSaveDialogRightModify = 204;
constexpr int kSaveDialogRightEditDate = 216;
// Amounts are doubles, so equal sums can differ by rounding. The tolerance lies below one cent,
// and a difference of 0.01 is still noticed.
constexpr double kSaveDialogSame = 0.001;

// The worker behind a staff combo's entry; nullptr for "无" or no selection.
const WORKER_ITEM *Worker(QWidget *widget)
{
    auto *combo = static_cast<QComboBox *>(widget);
    if (combo->currentIndex() < 0)
        return nullptr;
    return static_cast<const WORKER_ITEM *>(combo->currentData().value<void *>());
}

using ChargeNotices::Field;

} // namespace

// Checks the entries and on the way stores staff, plan and fees in m_receipt, on which ReadReceipt
// builds. Each refusal shows its message and returns false, which ends OnSave. Cheap checks of the
// fields come first, then the question to the user, and the database last.
bool CDlg_Charge::CheckBeforeSave()
{
    auto refuse = [this](const QString &text) {
        ShowMessageBox(text, windowTitle());
        return false;
    };
    if (!TypedAmountsValid())
        return false;
    // Index -1 means that nothing was chosen and is refused, except for type kSaveDialogQuick,
    // which asks for a nurse instead. The entry "无" is a choice and passes, with an empty doctor
    // id.
    if (static_cast<QComboBox *>(Control(3043))->currentIndex() < 0 && m_nType != kSaveDialogQuick)
        return refuse(QStringLiteral("请选择就诊医生！"));
    const WORKER_ITEM *doctor = Worker(Control(3043));
    m_receipt.SetServer(doctor ? doctor->id : QString());
    const WORKER_ITEM *nurse = Worker(Control(3045));
    if (m_nType == kSaveDialogQuick && !nurse)
        return refuse(QStringLiteral("请选择护士！"));
    // Without a selection the nurse already in the receipt stays; choosing "无" empties it.
    if (static_cast<QComboBox *>(Control(3045))->currentIndex() >= 0)
        m_receipt.SetBusiness(nurse ? nurse->id : QString());
    if (m_nChargeMode == 1) {
        const WORKER_ITEM *cashier = Worker(Control(3060));
        if (!cashier)
            return refuse(QStringLiteral("请选择收款员！"));
        m_receipt.SetReceiver(cashier->id);
        QList<int> chosen;
        for (int k = 0; k < 3; ++k) {
            auto *method = static_cast<QComboBox *>(Control(3062 + k));
            // Rows without a selection are passed over, so several unused rows do not count as the
            // same method.
            if (method->currentIndex() < 0)
                continue;
            if (chosen.contains(method->currentIndex()))
                return refuse(QStringLiteral("有重复的支付方式，请重新选择！"));
            chosen << method->currentIndex();
        }
    }
    m_receipt.SetPlan(Text(3024));
    // Both fields are compared as text, so an absent discount has to read exactly "0.00".
    if (m_module.Parameters().reason != 0 && Text(3018) != QStringLiteral("0.00") && Text(3024) == QStringLiteral("无"))
        return refuse(QStringLiteral("请选择当前折扣原因！"));
    const double need = Amount(3002);
    m_receipt.SetFeeNeed(need);
    if (need < 0 && CheckRight(m_busSend, kRightRefund, false) == 0)
        return refuse(QStringLiteral("你无权进行退费操作！"));
    double payBefore = Amount(3003);
    const double fact = Amount(3028);
    if (m_nChargeMode == 1) {
        // When nothing is received, nothing can go to old debts, so the receipt records no
        // repayment whatever field 3003 says.
        if (qAbs(fact) < kSaveDialogSame)
            payBefore = 0;
        if (fact > 0 && payBefore - fact > kSaveDialogSame) {
            refuse(QStringLiteral("【本次实收】不能小于【补交欠费】，否则，请修改【补交欠费】金额"));
            Control(3003)->setFocus();
            return false;
        }
        // Money beyond the amount due and the repayments is refused only when the setting
        // ChargeNoRecharge is "1". With 100 due, 20 repaid and 130 received, 10 are left over.
        if (fact > 0 && (fact - need) - payBefore > kSaveDialogSame
            && m_module.ParameterText("ChargeNoRecharge") == QStringLiteral("1"))
            return refuse(QStringLiteral("【本次实收】不能大于【本次应收】+【补交欠费】，请修改【本次实收】！"));
    }
    m_receipt.SetPayBefore(payBefore);
    m_receipt.SetFeeFact(fact);
    if (m_strict && m_nChargeMode == 1) {
        if (qAbs(Amount(3032) + Amount(3003) - Amount(3028)) > kSaveDialogSame)
            return refuse(QStringLiteral("【本次实收】= 【明细实收合计】+【补交欠费】，请修正各数值！"));
        for (int row = 1; row < m_gridItems->GetRowCount(); ++row) {
            if ((Flags(row) & kNoDebt)
                && qAbs(Cell(m_gridItems, row, kAfter) - Cell(m_gridItems, row, kFact)) > kSaveDialogSame)
                return refuse(QStringLiteral("【%1】该收费明细不允许欠费，请重新填写实收金额！")
                                  .arg(m_gridItems->GetItemText(row, kName)));
        }
    }
    // The paid flag still has its earlier value here. The test has to run before ReadReceipt,
    // which sets the flag from the current mode.
    if (!m_bNew && m_receipt.GetIspayed() != 0 && CheckRight(m_busSend, kSaveDialogRightModify, true) == 0)
        return false;
    // OnSave passes only the difference from the stored card payment on to the save, and this
    // check keeps that difference from being negative.
    if (Amount(3004) < m_dFactCardAtLoad)
        return refuse(QStringLiteral("会员卡支付金额小于会员卡已付费金额，请重新输入会员卡支付金额！"));
    QString question;
    // A field 3029 below zero means that the patient stays in debt, and the question then says so.
    if (m_nChargeMode == 1)
        question = Text(3029) == QStringLiteral("0.00") || Amount(3029) > -0.0001
                       ? QStringLiteral("您现在操作的是：收费\n\n确信收费记录填写正确？")
                       : QStringLiteral("您现在操作的是：收费\n\n该患者是【欠费状态】，请确认收费信息记录填写正确？");
    else
        question = QStringLiteral("您现在操作的是：收费登记(未实际收费)\n\n确信收费登记记录填写正确？");
    if (ShowMessageBox(question, QStringLiteral("收费"), QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    // The recordset is taken after the question has been answered, so none is held while the
    // message box is waiting.
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return false;
    // Another workstation may have deleted the patient while the dialog was open.
    if (!ReceiptQueries::PatientExists(rs.Get(), m_patient.id))
        return refuse(QStringLiteral("该患者已被删除，无法进行保存操作！"));
    if (m_bNew && (m_module.Parameters().code & CReceiptNumbering::kManual)) {
        if (Text(3041).isEmpty())
            return refuse(QStringLiteral("请输入票据号，由于是手动设置票据号，系统不检查票据号的唯一性！"));
        m_receipt.SetFid(Text(3041));
    }
    return true;
}

// The receipt's columns from the controls.
void CDlg_Charge::ReadReceipt()
{
    m_receipt.SetDate(static_cast<QDateEdit *>(Control(3042))->date().toString(QStringLiteral("yyyyMMdd")));
    auto *assistants = static_cast<QComboBox *>(Control(3044));
    if (assistants->currentIndex() >= 0) {
        const WORKER_ITEM *assistant = Worker(assistants);
        m_receipt.SetAssistServer(assistant ? assistant->id : QString());
    }
    const double total = Amount(3017);
    // The total is never stored below the amount due: with a total of 100 and 120 due, 120 is
    // stored.
    m_receipt.SetFeeTotal(qMax(total, m_receipt.GetFeeNeed()));
    // Cash is stored net of field 3006: 100 in 3005 and 15 in 3006 give 85.
    m_receipt.SetFactCash(Amount(3005) - Amount(3006));
    m_receipt.SetFactCard(Amount(3004));
    m_receipt.SetFactCreditcard(Amount(3007));
    if (Amount(3007) > 0.0001 && static_cast<QComboBox *>(Control(3061))->currentIndex() >= 0)
        m_receipt.SetBanknote(Text(3061));
    const PaymentControls::PaymentRow rows[] = {PaymentRow(0), PaymentRow(1), PaymentRow(2)};
    PaymentControls::WriteRows(m_module.Cache(), m_receipt, rows);
    m_receipt.SetDividend(Amount(3048));
    m_receipt.SetNote(Text(3046));
    m_receipt.SetPlan(Text(3024));
    // A receipt that is only priced has neither cashier nor time of payment, so values from an
    // earlier state are emptied.
    if (m_nChargeMode == 0) {
        m_receipt.SetIspayed(0);
        m_receipt.SetReceiver(QString());
        m_receipt.SetOperTime(QString());
    } else {
        m_receipt.SetIspayed(1);
        // The time of payment of a stored receipt stays unless the user holds the right to change
        // it, or no time has been recorded yet.
        if (m_bNew || CheckRight(m_busSend, kSaveDialogRightEditDate, false) || m_receipt.GetOperTime().isEmpty())
            m_receipt.SetOperTime(static_cast<QDateTimeEdit *>(Control(2213))
                                      ->dateTime()
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    if (m_bNew)
        m_receipt.SetType(m_nType);
}

// Runs the save in order: check, read the controls, collect the lines and repayments, store, and
// only then update the dialog and close it. The save works on its own copy of the receipt in
// input, which AfterCommit takes over.
void CDlg_Charge::OnSave()
{
    // A click held during the wait must not charge again.
    const CSavePass pass(this);
    if (!pass)
        return;
    if (!CheckBeforeSave())
        return;
    ReadReceipt();
    ChargeSaveInput input;
    input.isNew = m_bNew;
    input.strict = m_strict;
    input.makeNumber = m_bNew && !(m_module.Parameters().code & CReceiptNumbering::kManual);
    // Only what is newly paid by card is passed on. If 50 were stored and the field now says 80,
    // the card pays 30.
    input.cardPay = Amount(3004) - m_dFactCardAtLoad;
    input.cardId = m_card.card;
    input.now = Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    input.deletedDetails = m_deletedDetails;
    input.deletedRepayments = m_deletedRepayments;
    CGridCtrl *grid = m_gridItems;
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        ChargeSaveLine line;
        line.row = row;
        // An empty id belongs to a line that has not been stored yet. The cell names read below
        // are those AddStandardLine filed, so line.finance receives the standard's category and
        // line.finance2 its finance.
        line.id = grid->GetCellName(row, kName);
        line.name = grid->GetCellName(row, kQuantity);
        line.alias = grid->GetCellName(row, kAmount);
        line.unit = grid->GetItemText(row, kUnit);
        line.finance = grid->GetCellName(row, kUnit);
        line.finance2 = grid->GetCellName(row, kRatio);
        line.no = grid->GetCellName(row, kPrice);
        line.stdid = grid->GetCellName(row, kLock);
        line.description = grid->GetCellName(row, kTooth);
        // The cell name of the tooth column takes precedence; the visible text serves only when no
        // name was set.
        if (line.description.isEmpty())
            line.description = grid->GetItemText(row, kTooth);
        line.price = Cell(grid, row, kPrice);
        line.quantity = Cell(grid, row, kQuantity);
        line.ratio = Cell(grid, row, kRatio);
        line.fee = Cell(grid, row, kAmount);
        line.discountFee = Cell(grid, row, kAfter);
        line.bBlock = Flags(row);
        line.changed = grid->GetItemData(row, kQuantity) != 0;
        if (m_strict) {
            line.factPay = Cell(grid, row, kFact);
            auto *mark = grid->GetCellAs<CGridCellCheck>(row, kMark);
            const int marked = mark && mark->GetCheck() ? 1 : 0;
            // The cell name of kFact holds the paid figure as last stored and the item data of
            // kMark the stored tick. A line counts as changed if either differs from what is
            // shown.
            line.factChanged = grid->GetItemText(row, kFact) != grid->GetCellName(row, kFact)
                               || marked != static_cast<int>(grid->GetItemData(row, kMark));
        }
        input.lines << line;
    }
    if (m_strict && m_gridDebts) {
        for (int row = 1; row < m_gridDebts->GetRowCount(); ++row) {
            ChargeSaveRepayment repayment;
            // All debt rows are passed on, including those without an amount. After the save, a
            // filled newId tells which ones became repayments.
            repayment.amount = Cell(m_gridDebts, row, 4);
            repayment.detailId = m_gridDebts->GetCellName(row, 0);
            repayment.category = m_gridDebts->GetCellName(row, 1);
            repayment.finance = m_gridDebts->GetCellName(row, 2);
            repayment.alias = m_gridDebts->GetCellName(row, 3);
            repayment.name = m_gridDebts->GetCellName(row, 4);
            repayment.repay = m_gridDebts->GetCellName(row, 5);
            repayment.finance2 = m_gridDebts->GetCellName(row, 6);
            input.repayments << repayment;
        }
    }
    input.receipt = m_receipt;
    input.card = &m_card;
    input.waitWindow = this;
    // Plan items belong to the first save of a receipt made from a request. Items without a plan
    // reference are left out, and planId is set only if at least one remains.
    if (m_bNew && m_pRequest && m_pRequestItems) {
        for (const CHARGE_REQUEST_ITEM &item : *m_pRequestItems) {
            if (!item.planItem.isEmpty())
                input.planItems << item.planItem;
        }
        if (!input.planItems.isEmpty())
            input.planId = QString::fromUtf8(m_pRequest->sourceId ? m_pRequest->sourceId : "");
    }

    const uint16_t token = m_bNew ? NET_CHARGE_RECEIPT_ADDED : NET_CHARGE_RECEIPT_CHANGED;
    CChargeSave save(m_module);
    // The log entry is written through the connection the save hands over, so it shares the save's
    // transaction. It reads input.receipt and not m_receipt, because the save works on that copy.
    const CChargeSave::Failure failure = save.Run(input, [&](IDbRecordset *connection) {
        CReceiptRecord &r = input.receipt;
        const QString note = ChargeNotices::ReceiptNoteWithMethods(m_busSend, m_patient.name, r,
                                                                   m_module.Cache().GetPaymentMethods(false));
        return LogChargeChange(m_busSend, m_bNew ? "新增" : "修改", "收费单", r.GetId(), note, token, connection);
    });
    // After a failure the dialog stays open with its grid and its lists of deletions untouched, so
    // the user can try again.
    if (failure != CChargeSave::Failure::None) {
        ShowMessageBox(CChargeSave::Told(failure, input), windowTitle());
        return;
    }
    AfterCommit(input);
    accept();
}

// Only a committed save changes the grid and tells anybody.
void CDlg_Charge::AfterCommit(ChargeSaveInput &input)
{
    // The receipt is taken over first, since the id and the data announced below come from
    // m_receipt.
    m_receipt = input.receipt;
    const QString receiptId = m_receipt.GetId();
    for (const ChargeSaveLine &line : input.lines) {
        if (!line.newId.isEmpty()) {
            // With its id in the grid the line is no longer new, and a later save would pass that
            // id on.
            m_gridItems->SetCellName(line.row, kName, line.newId);
            AnnounceChargeChange(m_busSend, NET_CHARGE_DETAIL_ADDED, line.newId.toUtf8());
        } else if (line.changed || line.factChanged) {
            AnnounceChargeChange(m_busSend, NET_CHARGE_DETAIL_CHANGED, line.id.toUtf8());
        }
    }
    for (const QString &id : m_deletedDetails)
        AnnounceChargeChange(m_busSend, NET_CHARGE_DETAIL_DELETED, id.toUtf8());
    for (const QString &id : m_deletedRepayments)
        AnnounceChargeChange(m_busSend, NET_CHARGE_REPAYMENT_DELETED, id.toUtf8());
    // Debt rows without a new id were not repaid. A repayment also alters the detail it pays off,
    // so two announcements go out for it.
    for (const ChargeSaveRepayment &repayment : input.repayments) {
        if (repayment.newId.isEmpty())
            continue;
        AnnounceChargeChange(m_busSend, NET_CHARGE_DETAIL_CHANGED, repayment.detailId.toUtf8());
        AnnounceChargeChange(m_busSend, NET_CHARGE_REPAYMENT_ADDED, repayment.newId.toUtf8());
    }
    m_deletedDetails.clear();
    m_deletedRepayments.clear();
    // This follows the announcements of the lines and repayments and makes the saved figures the
    // new starting point.
    KeepStoredAsLoaded(input);
    if (m_pRequest)
        AnnounceChargeChange(m_busSend, NET_CHARGE_PRESCRIPTION_BILLED,
                 Field(receiptId, NET_ID_FIELD_SIZE) + QByteArray(m_pRequest->sourceId ? m_pRequest->sourceId : ""));
    m_card.receipt = receiptId;
    // m_bNew still tells here whether the receipt was added or changed, which is why it is reset
    // only after this call.
    AnnounceChargeChange(m_busSend, m_bNew ? NET_CHARGE_RECEIPT_ADDED : NET_CHARGE_RECEIPT_CHANGED,
                         ChargeNotices::ReceiptData(m_receipt));
    m_bNew = false;
}

// What a later save compares against is what was stored: the card part, the
// lines' figures and the debts repaid now.
void CDlg_Charge::KeepStoredAsLoaded(const ChargeSaveInput &input)
{
    // Without this, a second save would count the card payment just stored as new and charge it
    // again.
    m_dFactCardAtLoad = m_receipt.GetFactCard();
    for (const ChargeSaveLine &line : input.lines) {
        m_gridItems->SetItemData(line.row, kQuantity, 0);
        if (!m_strict)
            continue;
        // The cell name and the item data must take the same form that OnSave compares, or each
        // line would seem changed at the next save.
        m_gridItems->SetCellName(line.row, kFact, m_gridItems->GetItemText(line.row, kFact));
        auto *mark = m_gridItems->GetCellAs<CGridCellCheck>(line.row, kMark);
        m_gridItems->SetItemData(line.row, kMark, mark && mark->GetCheck() ? 1 : 0);
    }
    if (!m_gridDebts)
        return;
    // The repayments have been booked; amounts left in column 4 would be passed on once more by
    // another save.
    for (int row = 1; row < m_gridDebts->GetRowCount(); ++row)
        m_gridDebts->SetItemText(row, 4, QString());
}
