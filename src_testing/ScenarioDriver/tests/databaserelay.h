// Makes the test server's loopback port reachable from inside network
// namespaces: each namespace gets a listener on its own 127.0.0.1 at the
// same port, relayed through a unix socket in a private folder to the
// server's loopback port. The server still sees TCP logins from 127.0.0.1,
// so the application account works unchanged. Needs socat.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class CDatabaseRelay {
public:
    explicit CDatabaseRelay(int port);
    ~CDatabaseRelay();

    // Empty on success, else why it could not be made.
    QString Start();
    QString AddNamespace(const QString &ns);

private:
    bool StartSocat(const QStringList &args, int probeSeconds);

    int m_port;
    QTemporaryDir m_dir;
    QString m_socket;
    std::vector<std::unique_ptr<QProcess>> m_relays;
};
