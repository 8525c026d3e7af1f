// A message gateway for tests: an HTTP server on 127.0.0.1 on a port of the
// system's choosing that keeps every request it gets and answers each with
// the status the test set. Serves one connection at a time, keep-alive.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

class CFakeGateway {
public:
    struct Request {
        QByteArray path;
        QByteArray body;
    };

    CFakeGateway();
    ~CFakeGateway();

    QString Host() const;   // "127.0.0.1:port"
    void SetStatus(int status);
    QList<Request> Requests();
    // The form field of a request's body, decoded from GB18030.
    static QString Field(const QByteArray &body, const char *name);

private:
    void Serve();
    void ServeConnection(int socket);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_status{302};
    std::atomic<bool> m_stop{false};
    QMutex m_lock;
    QList<Request> m_requests;
    std::thread m_thread;
};
