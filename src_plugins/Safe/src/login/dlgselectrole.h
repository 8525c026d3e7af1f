// The choice of the role a user works with after the credentials were
// accepted: one entry per role the user belongs to.
#pragma once

#include "bus.h"

#include <QDialog>

class CLoginOptions;
class CUserRecord;
class QComboBox;

class CDlgSelectRole : public QDialog {
    Q_OBJECT
public:
    CDlgSelectRole(PFN_BUS_SEND busSend, CUserRecord &user, const QString &rememberedRole, CLoginOptions &options,
                   QWidget *parent = nullptr);

public slots:
    void accept() override;

private:
    void FillRoles();

    CUserRecord &m_user;
    QString m_rememberedRole;
    CLoginOptions &m_options;
    PFN_BUS_SEND m_busSend;
    QComboBox *m_roles;
};
