// How money paid onto a card (or back) is split: cash, bank card and the
// seven payment methods of the charge module, with the salesman. Shared by
// the recharge, refund and card opening dialogs.
#pragma once

#include "bus.h"

#include <QGroupBox>

#include <array>

class QComboBox;
class QLineEdit;

class CPaymentSplit : public QGroupBox {
    Q_OBJECT

public:
    static constexpr int kFields = 9;

    CPaymentSplit(PFN_BUS_SEND busSend, const QString &title, QWidget *parent);

    // Names and enabled flags of the charge module's methods; the salesmen.
    void Fill();
    double Sum() const;
    std::array<double, kFields> Values() const;
    bool HasNegative() const;
    bool HasWrongAmount() const;   // a text that is no amount ("50元", "1,234")
    QString SalesmanId() const;   // empty when none chosen

signals:
    void SumChanged(double sum);

private:
    PFN_BUS_SEND m_busSend;
    std::array<QLineEdit *, kFields> m_edits{};
    QComboBox *m_salesman = nullptr;
};
