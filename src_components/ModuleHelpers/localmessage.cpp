/*
 * Sends a framed record over a short-lived local socket and, on the receiving side, rebuilds
 * records from bytes that may arrive in pieces. The receiver appends what it read, then calls
 * takeRecords, which keeps an incomplete tail for the next call.
 */
#include "localmessage.h"

#include <QLocalSocket>

#include <cstring>

QByteArray FrameLocalMessage(const QByteArray &data)
{
    const quint32 length = static_cast<quint32>(data.size());
    QByteArray framed(reinterpret_cast<const char *>(&length), sizeof length);
    framed.append(data);
    return framed;
}

bool SendLocalMessage(const QString &serverName, const QByteArray &data, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(FrameLocalMessage(data));
    // The wait also returns false when nothing is left to write, so an empty queue counts as
    // written.
    const bool written = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

void LocalMessageReader::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

bool LocalMessageReader::takeRecords(QList<QByteArray> &records)
{
    while (m_buffer.size() >= static_cast<qsizetype>(sizeof(quint32))) {
        quint32 length = 0;
        std::memcpy(&length, m_buffer.constData(), sizeof length);
        if (length > kMaxRecord) {
            m_buffer.clear();
            return false;
        }
        // A 5-byte record needs 9 bytes; with 7 buffered the loop stops and removes nothing.
        const qsizetype total = static_cast<qsizetype>(sizeof length) + length;
        if (m_buffer.size() < total)
            break;
        records.append(m_buffer.mid(sizeof length, length));
        m_buffer.remove(0, total);
    }
    return true;
}
