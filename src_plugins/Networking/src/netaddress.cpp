// Address checks and the adapter walk that picks the address to work on.
#include "netaddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// Classifies IPv4 addresses, converts them to and from dotted text, and picks the adapter address
// for the socket out of the system's list. The range tests work on plain numbers, so both the
// parser and the adapter walk pass their results through ntohl first. A network given to the range
// test must have its host bits zero, or nothing matches it.
bool InRange(uint32_t address, uint32_t network, int prefix)
{
    const uint32_t mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
    return (address & mask) == network;
}

} // namespace

bool IsPrivateAddress(uint32_t address)
{
    return InRange(address, 0x0A000000, 8) || InRange(address, 0xAC100000, 12)
        || InRange(address, 0xC0A80000, 16);
}

bool IsAcceptedSource(uint32_t address)
{
    return IsPrivateAddress(address) || InRange(address, 0x7F000000, 8);
}

QString DottedAddress(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24).arg((address >> 16) & 0xFF).arg((address >> 8) & 0xFF).arg(address & 0xFF);
}

bool ParseDottedAddress(const QString &text, uint32_t &address)
{
    in_addr parsed {};
    if (inet_pton(AF_INET, text.toLatin1().constData(), &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

QList<AdapterAddress> ListAdapterAddresses(bool &ok)
{
    QList<AdapterAddress> list;
    ifaddrs *head = nullptr;
    ok = getifaddrs(&head) == 0;
    if (!ok)
        return list;
    for (const ifaddrs *entry = head; entry; entry = entry->ifa_next) {
        // An interface can be listed without an address, so the null test must come before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto *in = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        list.append({ntohl(in->sin_addr.s_addr), if_nametoindex(entry->ifa_name)});
    }
    freeifaddrs(head);
    return list;
}

AdapterAddress ChooseBindAddress(const QList<AdapterAddress> &adapters, const QString &wanted)
{
    AdapterAddress chosen;
    for (const AdapterAddress &adapter : adapters) {
        if (!IsPrivateAddress(adapter.address))
            continue;
        chosen = adapter;
        if (DottedAddress(adapter.address) == wanted)
            break;
    }
    return chosen;
}
