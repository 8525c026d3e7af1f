// The card dialog: a card reader that types like a keyboard fills the hidden
// edit and ends with Enter. It serves the login and the user editor's
// reading of a card.
#pragma once

#include <QDialog>

class CLoginOptions;
class QCheckBox;
class QLineEdit;
class QPushButton;

enum CARD_MODE { CARD_MODE_SET = 0, CARD_MODE_LOGIN = 2 };

class CDlgLoginCard : public QDialog {
    Q_OBJECT
public:
    // options is only used in CARD_MODE_LOGIN and may be null otherwise.
    CDlgLoginCard(CARD_MODE mode, CLoginOptions *options, QWidget *parent = nullptr);

    QString CardText() const { return m_cardText; }
    bool PasswordLoginPressed() const { return m_passwordPressed; }

    // Full-width sentinels and digits as typed through an input method
    // become their ASCII forms; the sentinels ";" and "?" go, "=" stays.
    static QString NormaliseCardText(const QString &typed);

public slots:
    void accept() override;

private:
    void OnPasswordLogin();

    CARD_MODE m_mode;
    CLoginOptions *m_options;
    QLineEdit *m_card;
    QCheckBox *m_selectRole;
    QString m_cardText;
    bool m_passwordPressed = false;
};
