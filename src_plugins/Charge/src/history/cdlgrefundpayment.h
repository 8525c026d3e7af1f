// The refund payment dialog "退费方式": the reviewer splits the refund's
// amount over cash, bank card and up to three configurable payment methods;
// cash is always what the others leave. "确定退费" stores the refund as paid
// and approves it; the dialog then closes with Accepted.
#pragma once

#include "bus.h"
#include "chargerefunds.h"
#include "receiptrecord.h"

#include <QDialog>
#include <QMap>

#include <optional>

class CChargeModule;
class QComboBox;

class CDlgRefundPayment : public QDialog
{
    Q_OBJECT
public:
    // row: the review list's refund, whose cashier its log lines name.
    CDlgRefundPayment(CChargeModule &module, const CChargeRefunds::RefundRow &row, QWidget *parent = nullptr);

    // Everything before the dialog is shown; false (with the message) when
    // the refund cannot be read.
    bool Initialise();
    // Accepted once stored, Rejected otherwise, 0 without a refund.
    int DoModal();

    void OnMethodChanged(int comboId);
    void OnAmountChanged();
    void OnConfirm();
    std::optional<double> OtherParts();

    QWidget *Control(int id) const { return m_controls.value(id); }
    QString Text(int id) const;
    void SetText(int id, const QString &text);
    CReceiptRecord m_refund;

private:
    void BuildControls();
    QComboBox *Combo(int id) const;
    const PAY_METHOD *MethodOf(int comboId) const;
    void SelectNote(QComboBox *combo, const QString &note);
    void FillTerms(QComboBox *combo, int termClass);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CChargeRefunds::RefundRow m_row;
    QMap<int, QWidget *> m_controls;
    bool m_settingCash = false;
};
