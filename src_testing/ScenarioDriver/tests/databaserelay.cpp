// The socat processes of the relay; each is given a moment to fail (a port
// in use, a missing tool) before it counts as listening.
#include "databaserelay.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

// m_socket is built from m_dir, so m_dir must stay declared before it in the class.
CDatabaseRelay::CDatabaseRelay(int port) : m_port(port), m_socket(m_dir.filePath(QStringLiteral("db.sock"))) {}

CDatabaseRelay::~CDatabaseRelay()
{
    for (auto &relay : m_relays) {
        // The relays hold no data worth an orderly end. They are stopped here, before m_dir
        // removes the socket's folder.
        relay->kill();
        relay->waitForFinished(5000);
    }
}

// Call this before AddNamespace, whose relays connect to the socket made here.
QString CDatabaseRelay::Start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        return QStringLiteral("socat is not installed");
    if (!m_dir.isValid() || m_port <= 0)
        return QStringLiteral("no folder or no server port");
    // fork gives each connection its own child, so the listener stays for the next one.
    const QStringList args {QStringLiteral("UNIX-LISTEN:%1,fork").arg(m_socket),
                            QStringLiteral("TCP:127.0.0.1:%1").arg(m_port)};
    if (!StartSocat(args, 1))
        return QStringLiteral("the unix-socket relay did not start");
    // A running socat may not have made its socket yet; 50 rounds of 100 ms allow it 5 s.
    for (int i = 0; i < 50 && !QFileInfo::exists(m_socket); ++i)
        QThread::msleep(100);
    return QFileInfo::exists(m_socket) ? QString() : QStringLiteral("the relay made no socket");
}

QString CDatabaseRelay::AddNamespace(const QString &ns)
{
    // A unix socket is found by its path, so it can be reached from a namespace whose loopback is
    // separate.
    const QStringList args {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("socat"),
                            QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,fork,reuseaddr").arg(m_port),
                            QStringLiteral("UNIX-CONNECT:") + m_socket};
    return StartSocat(args, 1) ? QString() : QStringLiteral("the relay in %1 did not start").arg(ns);
}

bool CDatabaseRelay::StartSocat(const QStringList &args, int probeSeconds)
{
    auto relay = std::make_unique<QProcess>();
    relay->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const bool viaIp = args.first() == QLatin1String("netns");
    relay->start(viaIp ? QStringLiteral("ip") : QStringLiteral("socat"), args);
    if (!relay->waitForStarted(5000))
        return false;
    // Still running after a moment: it is listening.
    if (relay->waitForFinished(probeSeconds * 1000))
        return false;
    // Only a running relay is kept; on the returns above, the QProcess is destroyed with its
    // unique_ptr.
    m_relays.push_back(std::move(relay));
    return true;
}
