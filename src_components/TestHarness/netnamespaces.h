// Two network namespaces joined by a veth pair (10.77.0.1 and 10.77.0.2),
// made by a test for broadcast and multicast, so that no datagram reaches a
// real interface. Removed again when the object goes.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class NetNamespaces {
public:
    NetNamespaces();
    ~NetNamespaces();

    // Empty on success, else why the namespaces could not be made.
    QString create();
    // Runs "ip -n <ns> args..."; false when it fails.
    bool ip(const QString &ns, const QStringList &args) const;

    // A UDP socket created inside ns and bound to (address, port), or -1.
    int boundSocket(const QString &ns, const char *address, uint16_t port = 0) const;

    const QString first;
    const QString second;

private:
    bool m_created = false;
};

// Sends one datagram from socket to address:port; false when it failed.
bool SendDatagram(int socket, const char *address, uint16_t port, const QByteArray &bytes);
