// One copy of the host per user. A lock file stands for the old named
// mutex; the first copy listens on a local socket named after the product
// title and the user, where a second copy of the same user (and the local
// communication server) hand it copy-data records. Both live in the user's
// runtime folder, so other users neither see nor block them.
#pragma once

#include "localmessage.h"

#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy: it then listens for records.
    bool acquire();
    // Sends the empty wake-up record to the first copy.
    void wakeFirstCopy() const;
    void release();

signals:
    void recordReceived(const QByteArray &data);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_base;   // lock is m_base + ".lock", the socket m_base itself
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, LocalMessageReader> m_readers;
};
