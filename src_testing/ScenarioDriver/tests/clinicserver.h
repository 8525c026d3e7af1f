// A clinic's own database server for a test: a fresh MariaDB run inside a
// network namespace with the machine's stock server settings (Debian's
// 50-server.cnf where the machine has it) and the given changes, listening
// on port 3306 of that namespace; its data and socket in a private folder.
// Its administrator is root over the socket, as "sudo mariadb" is.
#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CClinicServer {
public:
    CClinicServer() = default;
    ~CClinicServer();

    // Empty when the server answers, else why not. settings are lines of
    // the server's [mysqld] group ("bind-address = 0.0.0.0").
    QString Start(const QString &netns, const QStringList &settings);
    // Runs statements as the administrator; empty on success, else the error.
    QString Admin(const QString &statements) const;
    // The rows of a query in database, as the administrator.
    QList<QStringList> Rows(const QString &database, const QString &query) const;

private:
    QString WriteSettings(const QStringList &settings) const;
    QString Client(const QStringList &args, const QString &input, QString *output) const;

    QTemporaryDir m_dir;
    QProcess m_server;
};
