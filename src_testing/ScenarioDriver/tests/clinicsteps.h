// The README's steps for a clinic's second workstation, read from the
// README itself so that a test follows what an administrator reads: the
// database server's setting and statements, the attachment service's
// client networks, and the Config.xml each desk gets.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CClinicSteps {
public:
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

private:
    QString m_error;
    QStringList m_serverSettings;
    QStringList m_statements;
    QString m_allow;
    QByteArray m_config;
};
