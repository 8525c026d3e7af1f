// PhotoListener: a test's listener on Q8_TWAIN_PHOTO. Keeps each
// connection's bytes as one message, once the client has closed it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>

class PhotoListener : public QObject {
    Q_OBJECT
public:
    PhotoListener();
    bool Listen(const QString &name = QStringLiteral("Q8_TWAIN_PHOTO"));
    // Waits up to timeoutMs for count messages.
    bool WaitForMessages(int count, int timeoutMs = 3000);

    QList<QByteArray> messages;
    int connections = 0;

private:
    QLocalServer m_server;
};
