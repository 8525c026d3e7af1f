// The local communication server as the tests see it: listens on the local
// socket the module relays to in mode 1 and collects the packets it gets.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class FakeRelayServer {
public:
    ~FakeRelayServer();
    bool listen(const QString &path);
    // Waits until count packets arrived (in order of connection) or time ran out.
    QList<QByteArray> take(int count, int timeoutMs = 5000);

private:
    int m_socket = -1;
    QString m_path;
};
