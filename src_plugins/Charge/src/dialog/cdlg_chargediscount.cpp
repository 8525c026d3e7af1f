// The charge dialog's whole-receipt discount: a percentage or an amount
// spread over the lines that may be discounted, in proportion to their
// amounts after discount.
#include "cdlg_charge.h"
#include "cdlgalldiscount.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "messagebox.h"

void CDlg_Charge::OnWholeDiscount()
{
    CDlgAllDiscount dialog(this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    ApplyWholeDiscount(dialog.m_strRatio, dialog.m_strAmount);
}

bool CDlg_Charge::ApplyWholeDiscount(const QString &ratioText, const QString &amountText)
{
    const bool byRatio = !ratioText.isEmpty();
    const double ratio = ParseAmount(ratioText) / 100;
    const double amount = ParseAmount(amountText);
    if (!byRatio && Amount(3002) - amount < -0.00001) {
        ShowMessageBox(QStringLiteral("优惠金额已超过总应付金额，请重新填写！"), QString());
        return false;
    }
    QList<int> rows;
    double base = 0;
    for (int row = 1; row < m_gridItems->GetRowCount(); ++row) {
        if ((Flags(row) & (kLocked | kNoDiscount)) != 0)
            continue;
        rows << row;
        base += Cell(m_gridItems, row, kAfter);
    }
    if (!byRatio && base - amount < -0.0001) {
        ShowMessageBox(QStringLiteral("优惠金额已经超过了可打折金额，请重新填写！"), QString());
        return false;
    }
    // Without a base there is nothing to share the amount over.
    if (!byRatio && qAbs(base) < 0.0001)
        return false;
    for (int row : rows) {
        const double after = Cell(m_gridItems, row, kAfter);
        m_gridItems->SetItemText(row, kAfter, FormatAmount(byRatio ? after * ratio : after - amount * after / base));
        UpdateLineDiscount(row);
        m_gridItems->SetItemData(row, kQuantity, 1);
    }
    RecalcTotals();
    m_gridItems->Refresh();
    return true;
}
