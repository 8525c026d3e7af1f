// "组播地址配置": the multicast group and port of workstation messaging.
#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;

// Read groupAddress() and port() only after exec() has returned Accepted; before that they need
// not match a checked entry.
class CDlgBroadcast : public QDialog {
    Q_OBJECT
public:
    CDlgBroadcast(const QString &groupAddress, uint16_t port, QWidget *parent = nullptr);

    QString groupAddress() const { return m_groupAddress; }
    uint16_t port() const { return m_port; }

    // Both edits are child widgets and are destroyed with the dialog.
    QLineEdit *addressEdit() const { return m_addressEdit; }
    QLineEdit *portEdit() const { return m_portEdit; }

public slots:
    void accept() override;

private:
    QString m_groupAddress;
    uint16_t m_port;
    QLineEdit *m_addressEdit;
    QLineEdit *m_portEdit;
};
