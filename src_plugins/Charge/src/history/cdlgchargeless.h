// "修改收费信息": corrects a paid receipt afterwards — who did the work, who
// took the money, how the unchanged paid total splits over the payment
// methods, the remark and (with the right) the dates. Items and the paid
// total stay as they are.
#pragma once

#include "bus.h"
#include "paymentcontrols.h"
#include "receiptrecord.h"

#include <QDialog>
#include <QFont>
#include <QMap>

class CChargeModule;
class QComboBox;

class CDlgChargeLess : public QDialog
{
    Q_OBJECT
public:
    CDlgChargeLess(CChargeModule &module, const QString &receiptId, QWidget *parent = nullptr);

    // 0 when opening is refused, QDialog::Accepted after a save, else Rejected.
    int DoModal();
    // Everything before the dialog shows; false (after its message) when refused.
    bool Initialise();
    void OnPayMethodChanged(int row);
    void OnAmountChanged(int id);
    void OnSave();

    QWidget *Control(int id) const { return m_controls.value(id); }
    QString Text(int id) const;
    void SetText(int id, const QString &text);
    CReceiptRecord &Receipt() { return m_receipt; }

private:
    void BuildControls();
    PaymentControls::PaymentRow PaymentRow(int k) const;
    const WORKER_ITEM *Worker(int id) const;
    double Amount(int id) const;
    bool Right(int right) const;

    CChargeModule &m_module;
    PFN_BUS_SEND m_busSend;
    CReceiptRecord m_receipt;
    PATIENT_ID_NAME m_patient;
    WORKER_LIST m_doctors, m_assistants, m_nurses, m_cashiers;
    QFont m_boldFont;
    QMap<int, QWidget *> m_controls;
    bool m_inAmountChange = false;
};
