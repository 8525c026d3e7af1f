// Starting and stopping the database server: the private server of this
// workstation through its database script, as the database module starts
// it, or a system server through "systemctl start|stop <unit>". Commands run
// with argument lists; their exit codes decide. The runner is replaceable,
// so tests never touch a real server.
#pragma once

#include "localdbplace.h"

#include <QString>
#include <QStringList>

#include <functional>

class CDatabaseService {
public:
    // Runs program with arguments and waits; its exit code (-1 when it did
    // not run) and what it printed.
    using Runner = std::function<int(const QString &program, const QStringList &arguments, QString &output)>;

    // The private server when its folder is there, else the systemd unit.
    CDatabaseService(const LocalDbPlace &place, int port, const QString &unit, Runner runner = {});

    bool IsLocalServer() const { return m_local; }
    // True when the server is known: its folder, or a unit systemd knows.
    bool IsInstalled();
    // False with the reason when the command failed.
    bool Start(QString &error);
    bool Stop(QString &error);

    static int RunProcess(const QString &program, const QStringList &arguments, QString &output);

private:
    bool Run(const QString &program, const QStringList &arguments, QString &error);

    LocalDbPlace m_place;
    int m_port;
    QString m_unit;
    Runner m_runner;
    bool m_local;
};
