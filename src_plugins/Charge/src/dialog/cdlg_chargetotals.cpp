// The charge dialog's arithmetic: totals of the items, card discounts per
// line, the payment fields that follow each other, and the edits of the
// items and debts grids. The running totals read a text that is not an
// amount as 0; the save refuses it at its field (TypedAmountsValid).
#include "cdlg_charge.h"

#include "chargemodule.h"

#include "amountvalidator.h"
#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include <cmath>
#include <span>

namespace {

// An excess over the card's highest discount of up to 0.001 still counts as equal, so floating
// point noise does not trigger the cap in OnPaymentChanged.
constexpr double kSame = 0.001;
constexpr double kZero = 0.0001;
// Change is shown from 0 up to 100.00. Cash of 250 against 120 would give 130, so OnPaymentChanged
// leaves the change field empty.
constexpr double kMaxChange = 100.00;
constexpr int kRightNegativeQuantity = 256;
constexpr int kTotalsRefund = 3;

// The fields the user types an amount into. Only the due (a refund with its
// right) and the repaid debt take a minus; the payment parts do so only on a
// refund receipt.
constexpr int kSignedAmountEdits[] = {3002, 3003};
// TypedAmountsValid walks the fields in this order, so the order decides which refused field is
// told first.
constexpr int kPaymentPartEdits[] = {3005, 3004, 3055, 3007, 3068, 3069, 3070, 3048};
// Texts shown and computed in the dialog keep up to six places.
constexpr AmountRule kShownAmount{6, true};

// Keeps the payment recomputation from running inside itself.
int g_paymentGuard = 0;

// The quantity counts whole: "2.5" is 2.
int WholeNumber(const QString &text) { return static_cast<int>(CDlg_Charge::ParseAmount(text)); }

// Two fixed places matter beyond display: ApplyCardDiscountToRow compares such texts as strings to
// find a changed amount.
QString Money(double value) { return QString::number(value, 'f', 2); }

} // namespace

// The leading :: picks the global parser; inside the class the plain name means this member.
double CDlg_Charge::ParseAmount(const QString &text)
{
    return ::ParseAmount(text, kShownAmount).value_or(0);
}

// The ratio takes the payment rule, which allows no minus, while the money columns may be
// negative. The quantity gets a rule of zero decimal places.
void CDlg_Charge::SetItemColumnRules()
{
    for (int column : {kPrice, kAmount, kDiscount, kAfter, kFact})
        m_gridItems->SetColumnAmountRule(column, AmountRule::Signed());
    m_gridItems->SetColumnAmountRule(kQuantity, AmountRule{0, true});
    m_gridItems->SetColumnAmountRule(kRatio, AmountRule::Payment());
}

// Call this once m_nType is known, since the rule of the payment parts is chosen from it here.
// TypedAmountsValid later reads the rule back from each edit, so typing and saving follow the same
// one.
void CDlg_Charge::AttachAmountRules()
{
    for (int id : kSignedAmountEdits)
        CAmountValidator::Attach(static_cast<QLineEdit *>(Control(id)), AmountRule::Signed());
    const AmountRule parts = m_nType == kTotalsRefund ? AmountRule::Signed() : AmountRule::Payment();
    for (int id : kPaymentPartEdits)
        CAmountValidator::Attach(static_cast<QLineEdit *>(Control(id)), parts);
}

// Every typed amount as its edit's rule reads it; the first refused one is
// told at its field and nothing is saved.
bool CDlg_Charge::TypedAmountsValid()
{
    for (const auto &ids : {std::span<const int>(kSignedAmountEdits), std::span<const int>(kPaymentPartEdits)}) {
        for (int id : ids) {
            auto *edit = static_cast<QLineEdit *>(Control(id));
            // A control that is not there is skipped. The test asks whether the parser returned a
            // value, not what it is, so a typed 0 passes.
            if (!edit || ::ParseAmount(edit->text(), CAmountValidator::RuleOf(edit)))
                continue;
            ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), windowTitle());
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

double CDlg_Charge::Amount(int id) const { return ParseAmount(Text(id)); }

void CDlg_Charge::SetAmount(int id, double amount) { SetText(id, FormatAmount(amount)); }

double CDlg_Charge::Cell(CGridCtrl *grid, int row, int column) const
{
    return ParseAmount(grid->GetItemText(row, column));
}

// The row's flag bits are kept as item data of the discount cell. The item data of the quantity
// cell is a separate mark, set to 1 when an edit or a new card discount changes the row.
int CDlg_Charge::Flags(int row) const { return static_cast<int>(m_gridItems->GetItemData(row, kDiscount)); }

void CDlg_Charge::SetFlags(int row, int flags) { m_gridItems->SetItemData(row, kDiscount, flags); }

// The total is price times whole quantity, the due is the sum of the after-discount column; row 0
// is the header. Lines of 50 x 2 with 90 after discount and 30.55 x 1 undiscounted give a total of
// 130.55 and a due of 120.55.
void CDlg_Charge::RecalcTotals()
{
    double total = 0;
    double due = 0;
    for (int row = 1; row < m_gridItems->GetRowCount(); ++row) {
        total += Cell(m_gridItems, row, kPrice) * WholeNumber(m_gridItems->GetItemText(row, kQuantity));
        due += Cell(m_gridItems, row, kAfter);
    }
    // Rounding cuts toward zero, so 120.55 becomes 120 and -12.7 becomes -12. The total keeps its
    // cents, and OnPaymentChanged counts the cut part as discount.
    if (m_card.bRound)
        due = std::trunc(due);
    SetAmount(3017, total);
    SetAmount(3002, due);
}

// The plan cache is reset once before the pass, not per row. Locked rows are skipped inside
// ApplyCardDiscountToRow but still go through UpdateLineDiscount.
void CDlg_Charge::ApplyCardDiscounts()
{
    BusSend<PM_CARD_RESET_PLAN_CACHE>(m_busSend, 0, 0);
    for (int row = 1; row < m_gridItems->GetRowCount(); ++row) {
        ApplyCardDiscountToRow(row);
        UpdateLineDiscount(row);
    }
}

void CDlg_Charge::ApplyCardDiscountToRow(int row)
{
    const int flags = Flags(row);
    if (flags & kLocked)
        return;
    // A line without an after-discount amount starts undiscounted: ratio 100, discount 0.00, after
    // equal to the amount. This precedes the plan test so that lines without a card get these
    // values too.
    if (m_gridItems->GetItemText(row, kAfter).isEmpty()) {
        m_gridItems->SetItemText(row, kRatio, QStringLiteral("100"));
        m_gridItems->SetItemText(row, kDiscount, QStringLiteral("0.00"));
        m_gridItems->SetItemText(row, kAfter, m_gridItems->GetItemText(row, kAmount));
        m_gridItems->SetItemData(row, kQuantity, 1);
    }
    // The row keeps its present after-discount amount here; it is not put back to the full amount.
    if ((flags & kNoDiscount) || m_card.plan.isEmpty())
        return;
    CARD_DISCOUNT_QUERY query;
    query.topCategory = m_module.Cache().GetTopCategoryId(m_gridItems->GetCellName(row, kUnit));
    query.item = m_gridItems->GetCellName(row, kQuantity);
    query.year = static_cast<QDateEdit *>(Control(3042))->date().toString(QStringLiteral("yyyy"));
    query.amount = Cell(m_gridItems, row, kAmount);
    // The query holds bare pointers into these two arrays, so they must stay alive until BusSend
    // has returned.
    const QByteArray plan = m_card.plan.toUtf8();
    const QByteArray card = m_card.card.toUtf8();
    query.plan = plan.constData();
    query.card = card.constData();
    query.quantity = WholeNumber(m_gridItems->GetItemText(row, kQuantity));
    double after = 0;
    BusSend<PM_CARD_CALC_DISCOUNT>(m_busSend, &query, &after);
    const QString text = Money(after);
    m_gridItems->SetItemText(row, kAfter, text);
    // The cell name holds the after-discount amount to compare with. Both are compared as text, so
    // "89.9" and "89.90" would count as different.
    if (text != m_gridItems->GetCellName(row, kAfter))
        m_gridItems->SetItemData(row, kQuantity, 1);
}

// Works in a fixed order: check the value, renew the amount, lock the row if a discount was typed,
// derive the after-discount amount, then apply the card and sum up. A price of 120 and a quantity
// of 2 give 240.00, and a ratio of 90 then gives 216.00.
void CDlg_Charge::OnItemEndEdit(int row, int column)
{
    if (row < 1 || column == kName || column == kUnit)
        return;
    CGridCtrl *grid = m_gridItems;
    // In strict mode an edit of this column concerns only the payment of the line, so amounts,
    // discounts and the card pass are left alone.
    if (m_strict && column == kFact) {
        if (grid->GetItemText(row, kFact).isEmpty())
            grid->SetItemText(row, kFact, QStringLiteral("0.00"));
        static_cast<QCheckBox *>(Control(3033))->setChecked(false);
        grid->Refresh();
        SumLinePayments();
        return;
    }
    const double value = Cell(grid, row, column);
    if (column == kPrice && value < 0) {
        ShowMessageBox(QStringLiteral("单价输入不正确！请重新输入"), windowTitle());
        return;
    }
    // Zero needs the right as well as a minus. The right is asked last, so ordinary quantities
    // cost no check.
    if (column == kQuantity && value <= 0 && CheckRight(m_busSend, kRightNegativeQuantity, false) == 0) {
        ShowMessageBox(QStringLiteral("数量输入不正确！请重新输入"), windowTitle());
        grid->SetItemText(row, kQuantity, QStringLiteral("1"));
        return;
    }
    int flags = Flags(row);
    if (column == kPrice || column == kQuantity || column == kTooth) {
        // The tooth cell's name takes three characters per tooth, so a name of 12 characters gives
        // a quantity of 4. This must come before the amount is computed from the quantity.
        if (column == kTooth && (flags & kByTeeth))
            grid->SetItemText(row, kQuantity, QString::number(grid->GetCellName(row, kTooth).length() / 3));
        grid->SetItemText(row, kAmount,
                          Money(Cell(grid, row, kPrice) * Cell(grid, row, kQuantity)));
    }
    if (column == kRatio || column == kDiscount || column == kAfter) {
        // The lock has to be stored before ApplyCardDiscounts runs below, or the card plan could
        // overwrite the value just typed.
        flags |= kLocked;
        SetFlags(row, flags);
        if (auto *lock = grid->GetCellAs<CGridCellCheck>(row, kLock))
            lock->SetCheck(true);
        if (column == kDiscount)
            grid->SetItemText(row, kAfter, Money(Cell(grid, row, kAmount) - Cell(grid, row, kDiscount)));
    }
    // A typed discount has already set the after-discount amount (240 less 30 is 210.00), and a
    // typed after-discount amount stands as it is. The other columns derive it from the ratio.
    if (column != kDiscount && column != kAfter)
        grid->SetItemText(row, kAfter, Money(Cell(grid, row, kAmount) * Cell(grid, row, kRatio) / 100));
    grid->SetItemData(row, kQuantity, 1);
    ApplyCardDiscounts();
    grid->Refresh();
    RecalcTotals();
}

// Column 4 is the repayment and column 3 the debt it is held against. With a debt of 80, a typed
// 100 is refused and set to 0.00.
void CDlg_Charge::OnDebtEndEdit(int row, int column)
{
    if (!m_gridDebts || row < 1 || column != 4)
        return;
    if (Cell(m_gridDebts, row, 4) > Cell(m_gridDebts, row, 3)) {
        ShowMessageBox(QStringLiteral("还款金额不能大于欠款金额！请重新填写。"), windowTitle());
        m_gridDebts->SetItemText(row, 4, QStringLiteral("0.00"));
        return;
    }
    SumRepayments();
    SumLinePayments();
}

void CDlg_Charge::OnSearchPicked(int controlId, const QString &value)
{
    if (controlId != 2000)
        return;
    bool listed = false;
    for (int row = 1; row < m_gridStandards->GetRowCount() && !listed; ++row) {
        if (m_gridStandards->GetCellName(row, 0) == value) {
            m_gridStandards->SetFocusCell(row, 0);
            listed = true;
        }
    }
    // Without the right to edit details a pick only moves the focus to the standard. With it, a
    // line of quantity 1 is added even if the standard was already listed; being listed only
    // prevents a second row in the standards grid.
    if (m_bCanEditDetails) {
        if (CStandardRecord *standard = m_module.Standards().FindStandard(value)) {
            AddStandardLine(standard, QStringLiteral("1"));
            if (!listed)
                AddStandardToGrid(standard);
        }
    }
    m_gridStandards->Refresh();
    m_gridItems->Refresh();
    RecalcTotals();
}

// In strict mode the current tab's data, not its position, tells which grid loses its focused row:
// 0 the items, 1 the repaid debts, anything else none. Outside strict mode it is the items.
void CDlg_Charge::OnCancelItem()
{
    int kind = 0;
    if (m_strict) {
        if (!m_tab || m_tab->currentIndex() < 0)
            return;
        kind = m_tab->tabData(m_tab->currentIndex()).toInt();
    }
    if (kind == 0) {
        const int row = m_gridItems->GetFocusCell().row;
        if (row < 1)
            return;
        if (Flags(row) & kFixed) {
            ShowMessageBox(QStringLiteral("该收费明细不能取消！"), windowTitle());
            return;
        }
        // The name of the discount cell carries the amount already repaid on this line's debt;
        // above 0 it blocks the removal.
        if (ParseAmount(m_gridItems->GetCellName(row, kDiscount)) > 0) {
            ShowMessageBox(QStringLiteral("该收费明细的欠费已有还款，不能取消！"), windowTitle());
            return;
        }
        // The id has to be read before the row is deleted. A line without an id is not recorded in
        // m_deletedDetails; it just leaves the grid.
        const QString id = m_gridItems->GetCellName(row, kName);
        if (!id.isEmpty())
            m_deletedDetails << id;
        m_gridItems->DeleteRow(row);
        RecalcTotals();
        m_gridItems->Refresh();
    } else if (kind == 1 && m_gridRepaid) {
        const int row = m_gridRepaid->GetFocusCell().row;
        if (row < 1)
            return;
        m_deletedRepayments << m_gridRepaid->GetCellName(row, 0);
        m_gridRepaid->DeleteRow(row);
        SumRepayments();
        m_gridRepaid->Refresh();
    }
}

// Limits the repaid debt and the discount, then balances the payment: typed cash yields the
// change, while an edit of another field except the change yields the cash. The guard is raised
// for the whole run because the fields written here are inputs too.
void CDlg_Charge::OnPaymentChanged(int controlId)
{
    if (g_paymentGuard != 0)
        return;
    // While the dialog is filled, a paid receipt or a refund keeps its loaded figures instead of
    // having them recomputed.
    if (m_bInitialising && (m_receipt.GetIspayed() != 0 || m_nType == kTotalsRefund))
        return;
    g_paymentGuard = 1;

    double due = Amount(3002);
    double repaid = Amount(3003);
    const double earlierDebt = Amount(3019);
    // No more can be repaid than is owed: 80 typed against an earlier debt of 50 becomes 50.
    if (repaid > earlierDebt) {
        repaid = earlierDebt;
        SetAmount(3003, repaid);
    }
    const double total = Amount(3017);
    const double sum = due + repaid;
    SetAmount(3027, sum);
    const double discount = total - due;
    SetText(3018, discount > 0 ? FormatAmount(discount) : QStringLiteral("0.00"));
    if (m_card.max > kSame) {
        // With a total of 1000, a due of 700 and a cap of 200, the discount of 300 is too high and
        // the due rises to 800.
        if (discount - m_card.max > kSame) {
            due = total - m_card.max;
            SetText(3052, QStringLiteral("最多优惠 %1 元").arg(FormatAmount(m_card.max)));
            // The guard is lowered for this one write so that a change notice from the due can run
            // the recomputation with the new figure. The discount then equals the cap, so this
            // branch is not entered again.
            g_paymentGuard = 0;
            SetAmount(3002, due);
            g_paymentGuard = 1;
        }
    } else {
        SetText(3052, QString());
    }
    if (m_nChargeMode == 0) {
        // Each way out after the guard was raised must lower it, or later changes would return at
        // the top.
        g_paymentGuard = 0;
        return;
    }

    const double others = Amount(3004) + Amount(3007) + Amount(3068) + Amount(3069) + Amount(3070);
    // Taken anew because the cap may have raised the due since the first sum.
    const double limitedSum = due + repaid;
    // With 180 to pay and 100 by other means, typed cash of 100 gives 20 change. Had another field
    // changed, the cash would be set to the remaining 80, or emptied if the others exceed the sum.
    if (controlId == 3005) {
        const double cash = Amount(3005);
        if (cash >= 0) {
            const double change = cash + others - limitedSum;
            SetText(3006, change >= 0 && change <= kMaxChange ? FormatAmount(change) : QString());
        } else {
            SetText(3006, QString());
        }
    } else if (controlId != 3006) {
        const double cash = limitedSum - others;
        SetText(3005, cash >= 0 ? FormatAmount(cash) : QString());
    }
    // Empty fields count as 0. In the example 100 + 100 - 20 gives 180 paid; with a due of 150 and
    // a prior balance of -30 the new balance is 0.
    const double paid = others + Amount(3005) - Amount(3006);
    SetAmount(3028, paid);
    SetAmount(3029, paid - due + m_dPriorBalance);
    // Runs while the guard is still up, so a field written in there cannot restart this method.
    DistributePaid();
    g_paymentGuard = 0;
}
