// Namespace set-up with the ip tool; sockets are made inside a namespace by
// a short-lived thread that enters it, and stay there whoever uses them.
#include "netnamespaces.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

bool RunIp(const QStringList &args, QString *error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ip"), args);
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok && error)
        *error = QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')),
                                                 QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return ok;
}

} // namespace

NetNamespaces::NetNamespaces()
    : first(QStringLiteral("q8net%1a").arg(getpid())), second(QStringLiteral("q8net%1b").arg(getpid()))
{
}

NetNamespaces::~NetNamespaces()
{
    if (!m_created)
        return;
    RunIp({QStringLiteral("netns"), QStringLiteral("del"), first});
    RunIp({QStringLiteral("netns"), QStringLiteral("del"), second});
}

QString NetNamespaces::create()
{
    QString error;
    if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), first}, &error))
        return error;
    m_created = true;
    if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), second}, &error))
        return error;
    if (!RunIp({"link", "add", "v1", "netns", first, "type", "veth", "peer", "name", "v2", "netns", second}, &error))
        return error;
    const struct {
        const QString &ns;
        const char *device;
        const char *address;
    } sides[] = {{first, "v1", "10.77.0.1/24"}, {second, "v2", "10.77.0.2/24"}};
    for (const auto &side : sides) {
        const QStringList steps[] = {
            {"addr", "add", side.address, "brd", "+", "dev", side.device},
            {"link", "set", "lo", "up"},
            {"link", "set", side.device, "up"},
            {"route", "add", "default", "dev", side.device},
        };
        for (const QStringList &step : steps)
            if (!RunIp(QStringList {"-n", side.ns} + step, &error))
                return error;
    }
    return QString();
}

bool NetNamespaces::ip(const QString &ns, const QStringList &args) const
{
    return RunIp(QStringList {QStringLiteral("-n"), ns} + args);
}

int NetNamespaces::boundSocket(const QString &ns, const char *address, uint16_t port) const
{
    int result = -1;
    std::thread inside([&] {
        const int nsFile = open(QFile::encodeName(QStringLiteral("/run/netns/") + ns).constData(), O_RDONLY | O_CLOEXEC);
        if (nsFile < 0)
            return;
        if (setns(nsFile, CLONE_NEWNET) == 0) {
            const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in local {};
            local.sin_family = AF_INET;
            local.sin_port = htons(port);
            inet_pton(AF_INET, address, &local.sin_addr);
            if (socket >= 0 && bind(socket, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0)
                result = socket;
            else if (socket >= 0)
                close(socket);
        }
        close(nsFile);
    });
    inside.join();
    return result;
}

bool SendDatagram(int socket, const char *address, uint16_t port, const QByteArray &bytes)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address, &to.sin_addr);
    return sendto(socket, bytes.constData(), static_cast<size_t>(bytes.size()), 0,
                  reinterpret_cast<sockaddr *>(&to), sizeof to) == bytes.size();
}
