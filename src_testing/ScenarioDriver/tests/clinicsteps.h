// The README's steps for a clinic's second workstation, read from the
// README itself so that a test follows what an administrator reads: the
// database server's setting and statements, the attachment service's
// client networks, and the Config.xml each desk gets.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CClinicSteps {
public:
    // A port the firewall opens to the clinic's network.
    struct Port {
        QString rule;   // "tcp dport 3306"
        bool onServer = false;   // on the database server or the attachment service, else on every desk
    };

    explicit CClinicSteps(const QString &readmePath);
    // Empty when every step was found, else what is missing.
    const QString &Error() const { return m_error; }

    // The server's setting lines ("bind-address = 0.0.0.0").
    const QStringList &ServerSettings() const { return m_serverSettings; }
    // The statements given to "sudo mariadb", with the clinic's password.
    QString Statements(const QString &password) const;
    // The value of the service's --allow.
    const QString &AllowedNetworks() const { return m_allow; }
    // The desk's Config.xml as the README shows it.
    const QByteArray &ConfigXml() const { return m_config; }
    // The ports to open and the network the firewall example opens them to.
    const QList<Port> &Ports() const { return m_ports; }
    const QString &ClinicNetwork() const { return m_network; }

private:
    QString m_error;
    QStringList m_serverSettings;
    QStringList m_statements;
    QString m_allow;
    QByteArray m_config;
    QList<Port> m_ports;
    QString m_network;
};
