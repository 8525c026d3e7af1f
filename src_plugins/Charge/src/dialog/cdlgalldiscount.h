// "整单打折": asks for a percentage or an amount by which the whole receipt
// is discounted; the charge dialog spreads it over its lines.
#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

class CDlgAllDiscount : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgAllDiscount(QWidget *parent = nullptr);

    int DoModal() { return exec(); }
    // After OK exactly one is non-empty.
    QString m_strRatio;
    QString m_strAmount;

    QLineEdit *RatioEdit() const { return m_ratio; }
    QLineEdit *AmountEdit() const { return m_amount; }
    QRadioButton *RatioOption() const { return m_byRatio; }

public slots:
    void accept() override;

private:
    QRadioButton *m_byRatio = nullptr;
    QRadioButton *m_byAmount = nullptr;
    QLineEdit *m_ratio = nullptr;
    QLineEdit *m_amount = nullptr;
};
