// Host name resolution and the random source of the operating system.
#include "dbidentity.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

QString FirstLocalIPv4()
{
    char host[256] = {};
    // The zeroed buffer is offered less its last byte, so even a name cut to fit ends in a zero.
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    // The AF_INET hint makes this cast valid; only the first entry of the list is read.
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? QString::fromLatin1(text) : QString();
}

QString ServerAddressAnswer(const QString &configured)
{
    const QString loopback = QStringLiteral("127.0.0.1");
    if (configured == loopback)
        return configured;
    const QString local = FirstLocalIPv4();
    // An empty local address means the lookup failed; without the test, an empty configured
    // address would match it and become loopback.
    return !local.isEmpty() && configured == local ? loopback : configured;
}

QString NewRowId()
{
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // May deliver fewer bytes than asked or be interrupted by a signal; the loop then goes on
        // from filled. Other errors give an empty id.
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        filled += static_cast<size_t>(got);
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}
