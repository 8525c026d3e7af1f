// The one dialog through which a card's money, bonus money, points or state
// change after it was opened: recharge, consume, cancel, points exchange,
// add points for a charge and refund. Opened for a card by the main view, or
// for a payment by the charge dialog, which reads the outcome back from its
// CARD_PAYMENT.
#pragma once

#include "bus.h"
#include "carddata.h"
#include "plancache.h"

#include <QDialog>

#include <array>
#include <functional>

namespace CardOperation {
struct Request;
}
class CCardOnlineRefresh;
class CPaymentSplit;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgOper : public QDialog {
    Q_OBJECT

public:
    CDlgOper(PFN_BUS_SEND busSend, CPlanCache &cache, int opType, const QString &cardId, QWidget *parent = nullptr);
    CDlgOper(PFN_BUS_SEND busSend, CPlanCache &cache, int opType, CARD_PAYMENT *payment, QWidget *parent = nullptr);

    // Accepted when at least one operation was carried out.
    int Run();
    // Tests answer the dialog instead of running it modally.
    using Runner = std::function<int(CDlgOper &)>;
    static void SetRunner(Runner runner);

    void ReadCard();          // "读取": the card of the number typed
    void Operate();           // carries out the dialog's operation
    void RechargeFromPayment();

    const QString &LastOperId() const { return m_lastOperId; }
    QLineEdit *Edit(int id) const;
    QPushButton *Button(int id) const;
    QLabel *Status() const { return m_status; }

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void DressForMode();
    void LoadForPayment();
    void LoadById(const QString &cardId);
    void ShowCard();
    void BuildOnlineRefresh();
    void ClearShown();
    void OnAmountChanged();
    void OnBonusChanged();
    bool Validate(double &amount, double &bonus, int &points);
    bool RefundWithinCard(double amount, double bonus);
    void AfterOperation(const QString &rowId, double amount, double bonus, int points, const QString &operDate);
    // A payment confirmed now and written later in the caller's transaction.
    void KeepChoice(const CardOperation::Request &request, double amount, double bonus, int points);
    double Number(int id) const;
    QLineEdit *AddEdit(int id, const QString &label, int row, int column, bool readOnly);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    CardRow m_card;
    CARD_PAYMENT *m_pay = nullptr;
    int m_opType;
    QString m_lastOperId;
    bool m_inSplit = false;

    CPaymentSplit *m_paymentBox = nullptr;
    QLabel *m_cancelNote = nullptr;
    QLabel *m_operator = nullptr;
    QLabel *m_status = nullptr;
    CCardOnlineRefresh *m_online = nullptr;
};
