// Two network namespaces joined by a veth pair (10.77.0.1 and 10.77.0.2),
// or one namespace per given address on a network of their own (a bridge in
// a further namespace, like a clinic's switch), made by a test for
// broadcast and multicast, so that no datagram reaches a real interface.
// Removed again when the object goes.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class NetNamespaces {
public:
    NetNamespaces();
    // One namespace per address ("192.168.1.10/24"), in names() in that
    // order; first and second are the first two.
    explicit NetNamespaces(const QStringList &addresses);
    ~NetNamespaces();

    const QStringList &names() const { return m_names; }

    // Empty on success, else why the namespaces could not be made.
    QString create();
    // Runs "ip -n <ns> args..."; false when it fails.
    bool ip(const QString &ns, const QStringList &args) const;

    // A UDP socket created inside ns and bound to (address, port), or -1.
    int boundSocket(const QString &ns, const char *address, uint16_t port = 0) const;
    // Runs work on a thread that entered ns: sockets it makes are made there.
    // False when ns could not be entered (work is then not run).
    bool inside(const QString &ns, const std::function<void()> &work) const;

    const QString first;
    const QString second;

private:
    NetNamespaces(const QString &prefix, const QStringList &addresses);
    QString createPair();
    QString createNetwork();

    QStringList m_names;
    QStringList m_addresses;   // empty: the veth pair
    QString m_hub;             // the bridge's namespace
    bool m_created = false;
};

// Sends one datagram from socket to address:port; false when it failed.
bool SendDatagram(int socket, const char *address, uint16_t port, const QByteArray &bytes);
