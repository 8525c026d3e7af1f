// The cash-out dialog "现金出款": a cashier hands over the cash taken since
// his previous cash-out, an authorised operator records it as a charge_out
// row, and a voucher of the figures can be printed. The opener presets the
// cashier, the operator and whether the operator may cash out.
#pragma once

#include "bus.h"
#include "cashoutqueries.h"

#include <QDialog>
#include <QMap>

class CChargeModule;
class QComboBox;
class QPainter;
class QPrinter;

class CDlg_Charge_Out : public QDialog
{
    Q_OBJECT
public:
    explicit CDlg_Charge_Out(CChargeModule &module, QWidget *parent = nullptr);

    bool m_bCanCashOut = false;   // the operator holds the cash-out right
    QString m_strCashier;
    QString m_strOperator;

    // Everything before the dialog is shown.
    void Initialise();
    int DoModal();

    void OnCashierChanged();
    void OnOutChanged();
    void OnCashOut();
    // The Enter key: never closes the dialog.
    void OnOK();
    void OnPrint();
    // The voucher on a printer already set up (a PDF file in the tests).
    bool PrintTo(QPrinter &printer);

    QWidget *Control(int id) const { return m_controls.value(id); }
    QString Text(int id) const;
    void SetText(int id, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildControls();
    bool PrintVoucher(QPainter &painter, const QRect &page, int dpiY);

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    WORKER_LIST m_staff;
    QString m_strNow;
    CashOutQueries::Period m_period;
    int m_nUnit = 1;
};
