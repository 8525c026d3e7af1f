/*
 * Keeps the allowed client networks as parsed subnets and matches a peer's address against them;
 * until Parse has filled the list, no peer is allowed.
 */
#include "peerfilter.h"

#include <sys/socket.h>

QString CPeerFilter::DefaultNetworks()
{
    return QStringLiteral("127.0.0.0/8,::1/128,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16,fc00::/7");
}

bool CPeerFilter::Parse(const QString &networks)
{
    m_networks.clear();
    for (const QString &entry : networks.split(u',', Qt::SkipEmptyParts)) {
        const QPair<QHostAddress, int> network = QHostAddress::parseSubnet(entry.trimmed());
        if (network.first.isNull())
            return false;
        m_networks << network;
    }
    // A list such as "," has no entries left after the split and is refused as well.
    return !m_networks.isEmpty();
}

bool CPeerFilter::Allows(const QHostAddress &peer) const
{
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    const QHostAddress address = isV4 ? QHostAddress(v4) : peer;
    for (const auto &network : m_networks) {
        if (address.isInSubnet(network))
            return true;
    }
    return false;
}

bool CPeerFilter::AllowsSocket(int socket) const
{
    sockaddr_storage peer {};
    socklen_t size = sizeof peer;
    // A peer that cannot be determined, for example one already gone, counts as not allowed.
    if (::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return false;
    return Allows(QHostAddress(reinterpret_cast<const sockaddr *>(&peer)));
}
