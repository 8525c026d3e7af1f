// The login account of one staff member: login name, password, card, active
// flag and the roles. Stored passwords and card codes are one-way, so the
// fields start blank: a blank field keeps what is stored, a new value
// replaces it, and "取消磁卡" removes the card.
#pragma once

#include "bus.h"
#include "userrecord.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QRadioButton;

class CDlg_User : public QDialog {
    Q_OBJECT
public:
    // The stored code of a card text (keyed by the installation).
    using CardCoder = std::function<QString(const QString &cardText)>;

    CDlg_User(PFN_BUS_SEND busSend, const QString &staffId, CardCoder cardCoder, QWidget *parent = nullptr);

    bool IsNew() const { return m_isNew; }
    CUserRecord &User() { return m_user; }
    // "设置磁卡" after the card dialog ended with OK, and "取消磁卡".
    void SetCard(const QString &cardText);
    void ClearCard();

public slots:
    void accept() override;

private:
    enum class CardChange { None, Set, Cleared };

    void Load();
    void ListRoles();
    bool TakeAccount(CUserRecord &changed);
    void ShowStoredRoles();
    void OnReadCard();
    void OnInactive(bool checked);
    void Modified() { m_modified = true; }

    PFN_BUS_SEND m_busSend;
    QString m_staffId;
    CardCoder m_cardCoder;
    CUserRecord m_user;
    bool m_isNew = true;
    bool m_modified = false;
    QStringList m_roleIds;   // the account's roles when the dialog opened
    CardChange m_cardChange = CardChange::None;
    QString m_cardText;

    QLineEdit *m_loginName;
    QLineEdit *m_password;
    QLineEdit *m_repeat;
    QLineEdit *m_card;
    QRadioButton *m_active;
    QRadioButton *m_inactive;
    QListWidget *m_roles;
};
