// The password login dialog: a login name from the names remembered on this
// workstation (or typed), the password, the role-choice box, and the way to
// the card dialog.
#pragma once

#include <QDialog>

class CLoginOptions;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CDlgLogin : public QDialog {
    Q_OBJECT
public:
    CDlgLogin(CLoginOptions &options, const QString &initialName, QWidget *parent = nullptr);

    QString LoginName() const { return m_name; }
    QString Password() const;
    bool CardLoginPressed() const { return m_cardPressed; }

public slots:
    void accept() override;

private:
    void FillNames(const QString &initialName);
    void OnRemoveName();
    void OnCardLogin();

    CLoginOptions &m_options;
    QComboBox *m_names;
    QLineEdit *m_password;
    QCheckBox *m_selectRole;
    QString m_name;
    bool m_cardPressed = false;
};
