// The lock and the socket live in the user's runtime folder and carry the
// user's id: in the shared temp folder another user's copy would end
// silently, and anyone could block everyone by taking the name first.
#include "singleinstance.h"

#include "trace.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// XDG_RUNTIME_DIR, else a 0700 folder of the user's own in the temp folder;
// empty when no folder private to the user can be had.
QString PrivateBase(const QString &name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(name + QLatin1Char('-') + QString::number(getuid()));
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), m_base(PrivateBase(name))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::acquire()
{
    if (m_base.isEmpty()) {
        // Better a second copy than none at all.
        Trace("TOLV:no private runtime folder; running without the single-instance check\n");
        return true;
    }
    m_lock = std::make_unique<QLockFile>(m_base + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);   // a lock of a dead process is stale at once
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_base);
    m_server->listen(m_base);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::wakeFirstCopy() const
{
    if (!m_base.isEmpty())
        SendLocalMessage(m_base, QByteArray());
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_lock.reset();
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        m_readers.insert(socket, LocalMessageReader());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            onReadyRead(socket);
            m_readers.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket *socket)
{
    auto reader = m_readers.find(socket);
    if (reader == m_readers.end())
        return;
    reader->append(socket->readAll());
    QList<QByteArray> records;
    const bool intact = reader->takeRecords(records);
    for (const QByteArray &record : records)
        emit recordReceived(record);
    if (!intact)
        socket->abort();
}
