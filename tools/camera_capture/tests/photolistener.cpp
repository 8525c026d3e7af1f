/*
 * Gathers each connection's bytes in a buffer of its own, and turns the buffer into a message when
 * the client disconnects.
 */
#include "photolistener.h"

#include <QLocalSocket>
#include <QTest>

PhotoListener::PhotoListener()
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            auto *buffer = new QByteArray;
            connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                // Takes what is still unread at the close, so the message is complete before it is
                // kept.
                buffer->append(socket->readAll());
                messages.append(*buffer);
                delete buffer;
                socket->deleteLater();
            });
        }
    });
}

bool PhotoListener::Listen(const QString &name)
{
    // A socket file left by an earlier listener would make listen() fail.
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

bool PhotoListener::WaitForMessages(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return messages.size() >= count; }, timeoutMs);
}
