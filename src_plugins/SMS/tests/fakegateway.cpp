// See fakegateway.h.
#include "fakegateway.h"

#include <QStringDecoder>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Answers HTTP requests on a loopback socket from its own thread, so a test can choose the reply
// and inspect what was posted. The constructor binds and listens before the thread starts; Serve
// then accepts one connection after another, and ServeConnection cuts requests out of the byte
// stream, stores them and replies. The request list is shared under a mutex, the status and the
// stop flag are atomics.
CFakeGateway::CFakeGateway()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listener, 4);
    // Port 0 makes bind pick a free port, so the real number can be read back only after it.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

CFakeGateway::~CFakeGateway()
{
    // The order matters: the flag ends both loops within about one 50 ms poll, join waits for the
    // thread, and only then may the listener it polls be closed.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

QString CFakeGateway::Host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void CFakeGateway::SetStatus(int status)
{
    m_status = status;
}

QList<CFakeGateway::Request> CFakeGateway::Requests()
{
    QMutexLocker lock(&m_lock);
    return m_requests;
}

QString CFakeGateway::Field(const QByteArray &body, const char *name)
{
    // Split before percent-decoding: an ampersand inside a value is still "%26" here and cannot be
    // taken for a separator.
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (pair.left(equals) == name) {
            QStringDecoder decoder("GB18030");
            return decoder.decode(QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
        }
    }
    return QString();
}

void CFakeGateway::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket >= 0) {
            ServeConnection(socket);
            ::close(socket);
        }
    }
}

void CFakeGateway::ServeConnection(int socket)
{
    QByteArray buffer;
    while (!m_stop) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            const QByteArray head = buffer.left(headerEnd);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                // 15 is the length of "content-length:"; trimmed also drops the carriage return
                // left by splitting at the line feed.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // Headers may arrive ahead of the body. With a head of 100 bytes and a length of 20,
            // nothing is answered until 124 bytes are there, 4 being the blank line's.
            if (buffer.size() >= headerEnd + 4 + length) {
                const QByteArray path = head.split(' ').value(1);
                {
                    // Stored before the answer is sent, so a client that has its reply can rely on
                    // Requests() holding the request.
                    QMutexLocker lock(&m_lock);
                    m_requests.append({path, buffer.mid(headerEnd + 4, length)});
                }
                buffer.remove(0, headerEnd + 4 + length);
                // Only a 200 carries a body (a 304 never may).
                const int status = m_status.load();
                const QByteArray content = status == 200 ? QByteArray("balance") : QByteArray();
                const QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                                          + QByteArray::number(content.size()) + "\r\n\r\n" + content;
                ::send(socket, answer.constData(), answer.size(), MSG_NOSIGNAL);
                continue;
            }
        }
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        char bytes[4096];
        const ssize_t got = ::recv(socket, bytes, sizeof bytes, 0);
        if (got <= 0)
            return;
        buffer.append(bytes, got);
    }
}
