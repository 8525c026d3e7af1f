// The logged-in user changes the own login name and password. The dialog
// only accepts a complete, consistent change; saving it is the caller's.
#pragma once

#include "bus.h"

#include <QDialog>

class CUserRecord;
class QLineEdit;

class CDlgModifyPwd : public QDialog {
    Q_OBJECT
public:
    CDlgModifyPwd(PFN_BUS_SEND busSend, CUserRecord &user, QWidget *parent = nullptr);

    QString NewLoginName() const;
    QString NewPassword() const;

public slots:
    void accept() override;

private:
    QString Refusal() const;

    PFN_BUS_SEND m_busSend;
    CUserRecord &m_user;
    QLineEdit *m_oldPassword;
    QLineEdit *m_loginName;
    QLineEdit *m_password;
    QLineEdit *m_repeat;
};
