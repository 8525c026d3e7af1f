// The dialog that lets the user correct the connection settings when a
// connection cannot be made. OK writes the five fields back.
#pragma once

#include <QDialog>

class CIpAddressEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

class CDataBaseDlg : public QDialog {
    Q_OBJECT
public:
    CDataBaseDlg(QString *server, QString *dbName, QString *user, QString *password, int *port,
                 QWidget *parent = nullptr);

    void accept() override;
    // Why the form is shown: the server stopped answering, with the client's text.
    void SetFailure(const QString &failure);

private:
    QString *m_server;
    QString *m_dbName;
    QString *m_user;
    QString *m_password;
    int *m_port;
    CIpAddressEdit *m_serverEdit;
    QSpinBox *m_portEdit;
    QLineEdit *m_dbNameEdit;
    QLineEdit *m_userEdit;
    QLineEdit *m_passwordEdit;
    QLabel *m_failure;
};
