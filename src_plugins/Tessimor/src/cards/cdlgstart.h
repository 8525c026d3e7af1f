// Opening a member card ("开卡") or changing one ("修改卡"): holder, phone,
// card type, number, password and expiry; a new card also takes its first
// money and bonus money with their payment split.
#pragma once

#include "bus.h"
#include "carddata.h"
#include "cardopening.h"
#include "plancache.h"

#include <QDialog>

class CCardOnlineRefresh;
class CPaymentSplit;
class CPindlow;
class QCheckBox;
class QLabel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgStart : public QDialog {
    Q_OBJECT

public:
    // A new card.
    CDlgStart(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent = nullptr);
    // An existing card; Run() answers 0 when it cannot be read.
    CDlgStart(PFN_BUS_SEND busSend, CPlanCache &cache, const QString &cardId, QWidget *parent = nullptr);

    // Accepted after a change was saved or a card was opened.
    int Run();
    using Runner = std::function<int(CDlgStart &)>;
    static void SetRunner(Runner runner);

    void Save();
    void ChooseHolder();
    // "已有患者": a patient picked in the search edit becomes the holder.
    void OnPatientPicked(int controlId, const QString &patientId);
    // "密码清空"
    void ClearPassword();

    const QString &LastOperId() const { return m_lastOperId; }
    QLineEdit *Edit(int id) const;
    QPushButton *Button(int id) const;
    CPindlow *PatientSearch() const { return m_search; }
    QLabel *Status() const { return m_status; }

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void FillTypes();
    void ShowCard();
    bool TakeCommonInput(QString &changes);
    void SaveNew();
    void SaveChange(QString changes);
    QString PatientName(const QString &patientId);
    bool Saved(CardOpening::Result result, const QString &code, const QString &failure);
    void BuildOnlineRefresh();
    void FillHolder(const QString &patientId, const QString &name);
    void ClearPasswordHere(bool afterHeadOffice);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    CardRow m_card;
    bool m_isNew;
    bool m_unreadable = false;
    QString m_lastOperId;
    QString m_oldTypeName;
    QString m_holderId;
    QString m_openedAt;

    QRadioButton *m_current = nullptr;
    QRadioButton *m_existing = nullptr;
    QRadioButton *m_nobody = nullptr;
    QComboBox *m_types = nullptr;
    CPaymentSplit *m_payments = nullptr;
    QCheckBox *m_hasEnd = nullptr;
    QDateEdit *m_end = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_clearPassword = nullptr;
    CPindlow *m_search = nullptr;
    QLabel *m_status = nullptr;
    CCardOnlineRefresh *m_online = nullptr;
};
