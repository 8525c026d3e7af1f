// CNamedPipe: the client end of a local message channel, here a local
// socket named like the pipe. Each operation reports failure with a debug
// line naming it and the socket's error number.
#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

class QLocalSocket;

class CNamedPipe {
public:
    CNamedPipe();
    virtual ~CNamedPipe();   // closes the pipe
    CNamedPipe(const CNamedPipe &) = delete;
    CNamedPipe &operator=(const CNamedPipe &) = delete;

    // Waits up to timeoutMs for a listener; server "." is this machine, the
    // only one a local socket reaches.
    static bool ServerAvailable(const QString &server, const QString &pipe, int timeoutMs);
    bool Open(const QString &server, const QString &pipe,
              QIODevice::OpenMode mode = QIODevice::ReadWrite);
    bool Write(const void *buffer, qint64 count, qint64 *written);
    // True when nothing is open; afterwards the pipe no longer counts as open.
    bool Close();
    bool IsOpen() const;

private:
    std::unique_ptr<QLocalSocket> m_socket;
};
