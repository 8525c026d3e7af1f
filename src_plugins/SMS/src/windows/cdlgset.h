// "短信相关设置": the gateway account, the values of <Hospital> and <Tel>,
// whether this workstation is the sending station (SMS/bSender in
// Config.xml) and the gateway's address it posts to (SMS/Gateway). The
// password is masked.
#pragma once

#include <QDialog>

class CSmsModule;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgSet : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSet(CSmsModule &module, QWidget *parent = nullptr);

public slots:
    void accept() override;

private:
    CSmsModule &m_module;
    QCheckBox *m_sender = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_hospital = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_gateway = nullptr;
    QPushButton *m_save = nullptr;
};
