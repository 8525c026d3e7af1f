// IPv4 address rules of workstation messaging: which sources are trusted,
// and which adapter address the socket works on.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Addresses are in host byte order throughout.
bool IsPrivateAddress(uint32_t address);   // 10/8, 172.16/12, 192.168/16
// Private or loopback: several workstations on one machine talk over loopback.
bool IsAcceptedSource(uint32_t address);

QString DottedAddress(uint32_t address);
// False for anything but four dotted decimals.
bool ParseDottedAddress(const QString &text, uint32_t &address);

struct AdapterAddress {
    uint32_t address = 0;
    unsigned interfaceIndex = 0;
};

// IPv4 addresses of the adapters, in the system's order.
QList<AdapterAddress> ListAdapterAddresses(bool &ok);

// The private address whose text equals wanted; else the last private one;
// else the any-address (0.0.0.0, interface 0).
AdapterAddress ChooseBindAddress(const QList<AdapterAddress> &adapters, const QString &wanted);
