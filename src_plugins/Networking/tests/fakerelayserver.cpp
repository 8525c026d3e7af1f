// A plain Unix-domain listener, so the tests need no event loop: each
// connection carries one framed message and is read to its end.
#include "fakerelayserver.h"

#include "localmessage.h"

#include <QDeadlineTimer>
#include <QFile>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// listen() binds and opens the socket, and take() then accepts the waiting connections one after
// another and unpacks their records. Both use m_socket, so listen() must succeed before take() is
// called. The destructor also removes the socket file, which closing alone would leave on disk.
FakeRelayServer::~FakeRelayServer()
{
    if (m_socket >= 0) {
        close(m_socket);
        unlink(QFile::encodeName(m_path).constData());
    }
}

bool FakeRelayServer::listen(const QString &path)
{
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The name must be shorter than sun_path, so that at least one zero byte of the cleared
    // address remains behind it as terminator.
    if (static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::listen(m_socket, 16) == 0;
}

QList<QByteArray> FakeRelayServer::take(int count, int timeoutMs)
{
    QList<QByteArray> packets;
    QDeadlineTimer deadline(timeoutMs);
    while (packets.size() < count && !deadline.hasExpired()) {
        pollfd wait {m_socket, POLLIN, 0};
        // A timeout or an error ends the wait with what has come so far, so the caller may get
        // fewer than count packets.
        if (poll(&wait, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            break;
        const int connection = accept(m_socket, nullptr, nullptr);
        if (connection < 0)
            break;
        // A client that stays connected but silent makes read() fail after two seconds, which ends
        // the loop below.
        const timeval limit {2, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        LocalMessageReader reader;
        char buffer[4096];
        for (ssize_t n; (n = read(connection, buffer, sizeof buffer)) > 0;)
            reader.append(QByteArray(buffer, n));
        close(connection);
        reader.takeRecords(packets);
    }
    return packets;
}
