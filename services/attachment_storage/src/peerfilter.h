// The client networks the service answers; other connections are closed unread.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

struct sockaddr;

class CPeerFilter {
public:
    // Loopback and the private ranges.
    static QString DefaultNetworks();
    // Comma-separated "address/prefix" entries; false when one does not parse.
    bool Parse(const QString &networks);
    bool Allows(const QHostAddress &peer) const;
    // The peer of a connected socket.
    bool AllowsSocket(int socket) const;

private:
    QList<QPair<QHostAddress, int>> m_networks;
};
