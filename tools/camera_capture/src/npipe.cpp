// Local sockets in place of named pipes: the listener's socket file lives
// where QLocalServer puts it (the temporary folder), so waiting for the
// server is waiting for that file, without a connection the listener would
// have to count as a message.
#include "npipe.h"

#include "trace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>

namespace {

constexpr int kPipeIoTimeoutMs = 1000;

bool IsThisMachine(const QString &server)
{
    return server == QLatin1String(".");
}

// A relative name is looked up in the temporary folder, and a plain file of that name does not
// count. A socket file can outlive its server, so a connection may still fail after this returned
// true.
bool PipeSocketExists(const QString &pipe)
{
    const QString path = QDir::isAbsolutePath(pipe) ? pipe : QDir::temp().filePath(pipe);
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

CNamedPipe::CNamedPipe() = default;

CNamedPipe::~CNamedPipe()
{
    Close();
}

bool CNamedPipe::ServerAvailable(const QString &server, const QString &pipe, int timeoutMs)
{
    // A foreign server or an empty name fails at once, without waiting. Otherwise the file is
    // looked for before the deadline is tested, so even a timeout of 0 gets one look.
    if (IsThisMachine(server) && !pipe.isEmpty()) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (PipeSocketExists(pipe))
                return true;
            if (deadline.hasExpired())
                break;
            // Sleeps 20 ms at a time and less near the end: with 7 ms left it sleeps 7. The lower
            // bound of 1 keeps the loop from spinning when the remaining time has rounded down to
            // 0.
            QThread::msleep(quint64(qMin<qint64>(20, qMax<qint64>(1, deadline.remainingTime()))));
        }
    }
    Trace("CNamedPipe::ServerAvailable() failed, GetLastError returned %d\n",
          int(QLocalSocket::ServerNotFoundError));
    return false;
}

bool CNamedPipe::IsOpen() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool CNamedPipe::Open(const QString &server, const QString &pipe, QIODevice::OpenMode mode)
{
    Q_ASSERT(!IsOpen());
    // The socket moves into m_socket only once it is connected, so a failed call leaves the object
    // closed.
    auto socket = std::make_unique<QLocalSocket>();
    if (IsThisMachine(server) && !pipe.isEmpty()) {
        socket->connectToServer(pipe, mode);
        socket->waitForConnected(kPipeIoTimeoutMs);
    }
    if (socket->state() != QLocalSocket::ConnectedState) {
        // For a foreign server no connection was tried and the socket has no error of its own to
        // report, so the number is supplied here.
        const int error = IsThisMachine(server) ? int(socket->error()) : int(QLocalSocket::ServerNotFoundError);
        Trace("CNamedPipe::Open() failed, GetLastError returned %d\n", error);
        return false;
    }
    m_socket = std::move(socket);
    return true;
}

bool CNamedPipe::Write(const void *buffer, qint64 count, qint64 *written)
{
    if (written)
        *written = 0;
    bool ok = IsOpen() && m_socket->write(static_cast<const char *>(buffer), count) == count;
    // The write call may only queue the bytes, so they are pushed out here. The time limit applies
    // to each wait, so a slow listener can take longer in total as long as bytes keep moving.
    while (ok && m_socket->bytesToWrite() > 0)
        ok = m_socket->waitForBytesWritten(kPipeIoTimeoutMs);
    if (!ok) {
        Trace("CNamedPipe::Write() failed, GetLastError returned %d\n",
              m_socket ? int(m_socket->error()) : int(QLocalSocket::SocketAccessError));
        return false;
    }
    if (written)
        *written = count;
    return true;
}

bool CNamedPipe::Close()
{
    if (!m_socket)
        return true;
    // Taking the socket out first makes IsOpen false however the rest goes.
    std::unique_ptr<QLocalSocket> socket = std::move(m_socket);
    bool ok = true;
    while (ok && socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() > 0)
        ok = socket->waitForBytesWritten(kPipeIoTimeoutMs);
    // Aborting discards whatever is still queued, which is why the loop above drains the queue
    // first.
    socket->abort();
    if (!ok)
        Trace("CNamedPipe::Close() failed, GetLastError returned %d\n", int(socket->error()));
    return ok;
}
