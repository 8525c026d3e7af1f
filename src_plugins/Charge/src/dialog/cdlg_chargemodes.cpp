// The charge dialog's modes and rights: pricing or charging, what the user
// may change, the payment-method rows, the tabs and debt grids of strict
// charging, the distribution of the paid amount over the lines, and a
// change of the same receipt made on another workstation.
#include "cdlg_charge.h"
#include "paymentcontrols.h"

#include "chargemodule.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <cmath>

namespace {

constexpr int kRightModify = 204;
constexpr int kRightNewCharge = 210;
constexpr int kRightNewPricing = 214;
constexpr int kRightEditDetails = 255;
constexpr int kRefund = 3;
// A COLORREF keeps red in its lowest byte, so 0xFAECC9 is red C9, green EC and blue FA, the
// reverse of QColor's argument order.
const QColor kFactEditable(0xC9, 0xEC, 0xFA);   // COLORREF 0xFAECC9

} // namespace

// Opens or closes the paid column of all lines. Outside strict charging nothing happens, since
// amounts are then not kept line by line.
void CDlg_Charge::SetLineFactEditable(bool editable)
{
    if (!m_strict)
        return;
    for (int row = 1; row < m_gridItems->GetRowCount(); ++row)
        SetCellEditable(m_gridItems, row, kFact, editable);
    if (editable) {
        for (int row = 1; row < m_gridItems->GetRowCount(); ++row)
            m_gridItems->SetItemBkColour(row, kFact, kFactEditable);
    }
    m_gridItems->Refresh();
}

// The mode changes first, so that emptying the payment fields recomputes nothing.
void CDlg_Charge::SetPricingMode()
{
    m_nChargeMode = 0;
    Control(3005)->setEnabled(false);
    for (int id : {3028, 3004, 3068, 3069, 3070, 3007, 3005})
        SetText(id, QString());
    Control(3060)->hide();
    Control(3059)->hide();
    Control(3004)->setEnabled(false);
    Control(3007)->setEnabled(false);
    SetText(3006, QString());
    Control(3006)->setEnabled(false);
    for (int id : {3068, 3069, 3070})
        Control(id)->setEnabled(false);
    for (int id = 3061; id <= 3067; ++id)
        Control(id)->setEnabled(false);
    Control(2213)->hide();
    SetText(1181, QStringLiteral("划  价"));
    for (int id = 3061; id <= 3067; ++id) {
        auto *combo = static_cast<QComboBox *>(Control(id));
        // The selection is emptied with signals blocked, so that no handler of the combo reacts to
        // the change.
        QSignalBlocker quiet(combo);
        combo->setCurrentIndex(-1);
    }
    if (m_strict) {
        for (int row = 1; row < m_gridItems->GetRowCount(); ++row)
            SetCellEditable(m_gridItems, row, kFact, false);
        m_gridItems->Refresh();
        SumLinePayments();
        SumRepayments();
        // While the dialog is still initialising, the debts grid keeps what it holds. Later a
        // switch to pricing takes back the repayments entered in column 4, because nothing is paid
        // in this mode.
        if (!m_bInitialising && m_gridDebts) {
            for (int row = 1; row < m_gridDebts->GetRowCount(); ++row)
                m_gridDebts->SetItemText(row, 4, QStringLiteral("0.00"));
            m_gridDebts->Refresh();
            SetText(3003, QStringLiteral("0.00"));
        }
    }
}

// Opens the payment controls and makes the amounts count again. m_nChargeMode is set before the
// sums and the last SetText, so that whatever reacts to the changed fields already finds the
// dialog charging.
void CDlg_Charge::SetChargingMode()
{
    for (int id : {3005, 3007, 3061, 3004})
        Control(id)->setEnabled(true);
    // The cashier is always the user without the right to choose one.
    Control(3060)->show();
    if (CheckRight(m_busSend, 259, false) != 0)
        Control(3059)->show();
    Control(2213)->show();
    Control(3006)->setEnabled(true);
    // A row keeps its note; only what may be typed follows its method.
    for (int k = 0; k < 3; ++k) {
        auto *method = static_cast<QComboBox *>(Control(3062 + k));
        method->setEnabled(true);
        // Index -1 and an entry with the value 0 both mean that the row has no method; its two
        // companion fields then stay closed.
        const bool hasMethod = method->currentIndex() >= 0 && method->currentData().toInt() != 0;
        Control(3065 + k)->setEnabled(hasMethod);
        Control(3068 + k)->setEnabled(hasMethod);
    }
    SetText(1181, QStringLiteral("收  费"));
    m_nChargeMode = 1;
    if (m_strict) {
        if (!m_bInitialising)
            SetLineFactEditable(true);
        SumLinePayments();
        SumRepayments();
    }
    // For an unpaid receipt the amount in 3027 is proposed as payment: in the cash field 3005 when
    // no card number is entered, otherwise in the card field 3004. A paid receipt keeps the
    // amounts it was loaded with.
    if (m_receipt.GetIspayed() == 0)
        SetText(Text(3010).isEmpty() ? 3005 : 3004, Text(3027));
}

// Settles what the user may do in three steps: whether the lines and the receipt may be changed,
// which controls that closes, and which mode the dialog starts in. The mode functions reopen
// payment controls, so the restrictions on buttons are applied after them.
void CDlg_Charge::ApplyRights()
{
    const QString user = UserId();
    const bool isDoctor = !user.isEmpty() && user == m_receipt.GetServer();
    const bool isNurse = !user.isEmpty() && user == m_receipt.GetBusiness();
    auto right = [this](int id) { return CheckRight(m_busSend, id, false) != 0; };
    m_bCanEditDetails = 1;
    int canModify = 1;
    if (!m_bNew) {
        // A new receipt passes with full rights. A stored one that has a section or is of type
        // kRefund is closed to changes, whatever rights the user holds.
        if (!m_receipt.GetSection().isEmpty() || m_nType == kRefund) {
            m_bCanEditDetails = 0;
            canModify = 0;
        } else {
            m_bCanEditDetails = (right(kRightEditDetails) || isDoctor || isNurse) ? 1 : 0;
            // The stamp holds bare pointers into these two byte arrays. They must stay in scope
            // while mayModify can be called; temporaries would leave the pointers dangling.
            const QByteArray owner = (isNurse ? m_receipt.GetBusiness() : m_receipt.GetServer()).toUtf8();
            const QByteArray date = m_receipt.GetDate().toUtf8();
            const RECORD_STAMP stamp{owner.constData(), date.constData()};
            auto mayModify = [this, &stamp] {
                int32_t answer = 0;
                BusSend<PM_STAFF_CAN_MODIFY>(m_busSend, &stamp, &answer);
                return answer != 0 ? 1 : 0;
            };
            // A right of one's own is not enough: the staff side must also agree, judged by the
            // owner and the date in the stamp. For a user who is the receipt's nurse the owner is
            // the nurse, otherwise the doctor.
            if (m_bCanEditDetails)
                m_bCanEditDetails = mayModify();
            canModify = right(kRightModify) ? mayModify() : 0;
        }
    }
    if (!m_bCanEditDetails) {
        SetText(3053, QStringLiteral("本次收费您无权限修改明细！"));
        Control(3202)->hide();
        static_cast<QLineEdit *>(Control(3002))->setReadOnly(true);
        for (int row = 1; row < m_gridItems->GetRowCount(); ++row) {
            for (int col = kPrice; col < m_gridItems->GetColumnCount(); ++col)
                SetCellEditable(m_gridItems, row, col, false);
        }
    }
    // 3043 and 3045 are the doctor and nurse combos that CheckBeforeSave reads. Users who are on
    // the receipt but may not modify it cannot change their own entry.
    if (!canModify) {
        if (isDoctor)
            Control(3043)->setEnabled(false);
        else if (isNurse)
            Control(3045)->setEnabled(false);
    }

    const bool paid = m_receipt.GetIspayed() != 0;
    const bool voided = m_receipt.GetIscancel() != 0;
    // A receipt that is neither paid nor voided is still open and takes its mode from the user's
    // rights. With only the charging right it starts charging, without that right it starts
    // pricing, and with both the staff sort decides: a doctor prices, others charge.
    if (m_bNew || (!paid && !voided)) {
        const bool newCharge = right(kRightNewCharge);
        if (!newCharge) {
            SetPricingMode();
            Control(3050)->setEnabled(false);
        } else if (right(kRightNewPricing)) {
            int32_t sort = 0;
            const QByteArray id = user.toUtf8();
            BusSend<PM_STAFF_GET_SORT>(m_busSend, id.constData(), &sort);
            if (sort & WORKER_SORT_DOCTOR)
                SetPricingMode();
            else
                SetChargingMode();
        } else {
            SetChargingMode();
            Control(3049)->setEnabled(false);
        }
        if (!paid && !canModify) {
            // Not being allowed to modify does not keep a cashier from taking the money: a user
            // with the charging right who is neither doctor nor nurse of the receipt still charges
            // it, in that mode only.
            if (newCharge && !isDoctor && !isNurse && m_nType != kRefund) {
                SetChargingMode();
                Control(3049)->setEnabled(false);
                return;
            }
            // The receipt's doctor and nurse, too, keep button 1181. It is closed for the
            // remaining users, and for refunds.
            if ((newCharge || isDoctor || isNurse) && m_nType != kRefund)
                return;
            SetText(3053, QStringLiteral("本次收费您无权限修改！"));
            Control(1181)->setEnabled(false);
        }
        return;
    }
    // Only receipts that are paid or voided get here. Paid ones are shown in charging mode even if
    // voided; one voided before payment is shown in pricing mode.
    if (!voided || paid)
        SetChargingMode();
    else
        SetPricingMode();
    Control(3049)->setEnabled(false);
    if (!canModify) {
        SetText(3053, QStringLiteral("本次收费您无权限修改！"));
        Control(1181)->setEnabled(false);
    }
}

void CDlg_Charge::OnTabChanged()
{
    if (!m_tab || m_tab->currentIndex() < 0)
        return;
    // The tab's data, not its position, says what it shows: 0 the items, 1 the repayments already
    // made, 2 the debts. Button 3202 removes an entry of the shown grid and has no use on the
    // debts tab.
    const int kind = m_tab->tabData(m_tab->currentIndex()).toInt();
    m_gridItems->setVisible(kind == 0);
    if (m_gridDebts)
        m_gridDebts->setVisible(kind == 2);
    if (m_gridRepaid)
        m_gridRepaid->setVisible(kind == 1);
    Control(3202)->setEnabled(kind != 2);
    if (kind == 0)
        SetText(3202, QStringLiteral("取消一项收费"));
    else if (kind == 1)
        SetText(3202, QStringLiteral("取消一项还款"));
}

void CDlg_Charge::OnDebtsGridClick(int row, int column)
{
    if (!m_gridDebts || row < 1 || column != 5)
        return;
    auto *box = m_gridDebts->GetCellAs<CGridCellCheck>(row, 5);
    // Ticking proposes the whole debt from column 3 as the repayment in column 4; clearing the
    // tick sets it to zero.
    m_gridDebts->SetItemText(row, 4, box && box->GetCheck() ? m_gridDebts->GetItemText(row, 3) : QStringLiteral("0.00"));
    m_gridDebts->Refresh();
    // The sum must be renewed first, because DistributePaid subtracts field 3003 from the paid
    // amount before it serves the lines.
    SumRepayments();
    DistributePaid();
}

// Field 3032 holds the sum of what was paid on the lines. CheckBeforeSave requires it, together
// with the repayments in 3003, to equal the paid amount in 3028.
void CDlg_Charge::SumLinePayments()
{
    if (!m_strict)
        return;
    double sum = 0;
    for (int row = 1; row < m_gridItems->GetRowCount(); ++row)
        sum += ParseAmount(m_gridItems->GetItemText(row, kFact));
    SetText(3032, FormatAmount(sum));
}

// Adds the repayments entered now, column 4 of the debts, to those already listed, column 2 of the
// repaid grid. Either grid may be absent and then counts as zero.
void CDlg_Charge::SumRepayments()
{
    double sum = 0;
    if (m_gridDebts) {
        for (int row = 1; row < m_gridDebts->GetRowCount(); ++row)
            sum += ParseAmount(m_gridDebts->GetItemText(row, 4));
    }
    if (m_gridRepaid) {
        for (int row = 1; row < m_gridRepaid->GetRowCount(); ++row)
            sum += ParseAmount(m_gridRepaid->GetItemText(row, 2));
    }
    SetText(3003, FormatAmount(sum));
}

// Repayments are served first; then the lines marked "!", then the others.
void CDlg_Charge::DistributePaid()
{
    if (!m_strict || !static_cast<QCheckBox *>(Control(3033))->isChecked())
        return;
    double remaining = ParseAmount(Text(3028)) - ParseAmount(Text(3003));
    const int rows = m_gridItems->GetRowCount();
    // All lines are zeroed first, because the passes stop as soon as the money is used up and
    // would leave old figures on the lines they never reach.
    for (int row = 1; row < rows; ++row)
        m_gridItems->SetItemText(row, kFact, QStringLiteral("0.00"));
    auto pass = [&](bool marked) {
        for (int row = 1; row < rows && std::fabs(remaining) >= 0.00001; ++row) {
            auto *box = m_gridItems->GetCellAs<CGridCellCheck>(row, kMark);
            if ((box && box->GetCheck()) != marked)
                continue;
            const double amount = ParseAmount(m_gridItems->GetItemText(row, kAfter));
            // Magnitudes are compared so that refunds work the same way: a remainder of -30 covers
            // a line of -30 and ends at zero.
            if (std::fabs(remaining) >= std::fabs(amount)) {
                m_gridItems->SetItemText(row, kFact, FormatAmount(amount));
                remaining -= amount;
            } else {
                m_gridItems->SetItemText(row, kFact, FormatAmount(remaining));
                remaining = 0;
            }
        }
    };
    pass(true);
    if (std::fabs(remaining) > 0.00001)
        pass(false);
    SumLinePayments();
    m_gridItems->Refresh();
}

void CDlg_Charge::OnPayMethodChanged(int row)
{
    PaymentControls::PrepareRow(m_busSend, m_module.Cache(), PaymentRow(row));
}

void CDlg_Charge::OnNetRecord(const NET_RECORD *record, intptr_t localEcho)
{
    // A record that this workstation sent itself comes back as a local echo and must not block the
    // dialog's own save.
    if (!record || localEcho != 0 || NetEventCode(record->flags) != NET_CHARGE_RECEIPT_CHANGED || !record->data)
        return;
    const QByteArray data(static_cast<const char *>(record->data), static_cast<int>(record->len));
    // The id ends at the first zero byte or at the end of the data. The bounded length keeps the
    // search inside the buffer when no zero byte follows.
    const QString id = QString::fromUtf8(data.left(static_cast<int>(qstrnlen(data.constData(), data.size()))));
    if (id != m_receipt.GetId())
        return;
    SetText(3053, QStringLiteral("本收费单已被修改，无法收费！"));
    // The dialog still shows the figures from before the other change, and saving them would
    // overwrite it.
    Control(1181)->setEnabled(false);
}
