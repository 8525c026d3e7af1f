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

#include <atomic>
#include <thread>

namespace {

bool RunIp(const QStringList &args, QString *error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ip"), args);
    // An ip that cannot be started, or still runs after ten seconds, counts as failed too; the
    // error text may then end right after the colon.
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok && error)
        *error = QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')),
                                                 QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return ok;
}

// Several networks of one process have names of their own.
int NextNetwork()
{
    // Atomic, so networks made on different threads still get different numbers; the first gets 1.
    static std::atomic<int> made {0};
    return ++made;
}

} // namespace

// The names hold nothing but the process id, so a process can have one such pair at a time.
// m_names copies first and second, which works because the class declares them before it.
NetNamespaces::NetNamespaces()
    : first(QStringLiteral("q8net%1a").arg(getpid())), second(QStringLiteral("q8net%1b").arg(getpid()))
    , m_names{first, second}
{
}

// In process 4711 the first network gets the prefix "q8net4711n1-", hence namespaces
// "q8net4711n1-0", "q8net4711n1-1" and the hub "q8net4711n1-hub".
NetNamespaces::NetNamespaces(const QStringList &addresses)
    : NetNamespaces(QStringLiteral("q8net%1n%2-").arg(getpid()).arg(NextNetwork()), addresses)
{
}

NetNamespaces::NetNamespaces(const QString &prefix, const QStringList &addresses)
    : first(prefix + u'0'), second(prefix + u'1'), m_addresses(addresses), m_hub(prefix + QStringLiteral("hub"))
{
    for (int i = 0; i < addresses.size(); ++i)
        m_names << prefix + QString::number(i);
}

NetNamespaces::~NetNamespaces()
{
    // When not even the first namespace could be made, the names may belong to somebody else and
    // are left alone.
    if (!m_created)
        return;
    // After a create that stopped half way some names do not exist; their deletion fails and is
    // ignored. A socket still open keeps its namespace alive after the name is gone, so tests
    // should close theirs first.
    for (const QString &ns : m_names)
        RunIp({QStringLiteral("netns"), QStringLiteral("del"), ns});
    if (!m_addresses.isEmpty())
        RunIp({QStringLiteral("netns"), QStringLiteral("del"), m_hub});
}

QString NetNamespaces::create()
{
    return m_addresses.isEmpty() ? createPair() : createNetwork();
}

// Each namespace's end of a veth pair made in the hub, whose ends there
// are ports of one bridge: broadcasts reach every namespace.
QString NetNamespaces::createNetwork()
{
    QString error;
    if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), m_hub}, &error))
        return error;
    // Set as soon as one namespace exists, not at the end, so that the destructor also clears up
    // after a later step fails.
    m_created = true;
    const QStringList hubSteps[] = {{"link", "add", "br0", "type", "bridge"}, {"link", "set", "br0", "up"}, {"link", "set", "lo", "up"}};
    for (const QStringList &step : hubSteps)
        if (!RunIp(QStringList {"-n", m_hub} + step, &error))
            return error;
    for (int i = 0; i < m_names.size(); ++i) {
        const QString &ns = m_names.at(i);
        const QString port = QStringLiteral("p%1").arg(i);
        if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), ns}, &error))
            return error;
        const QStringList steps[] = {
            {"-n", m_hub, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", ns},
            {"-n", m_hub, "link", "set", port, "master", "br0"},
            {"-n", m_hub, "link", "set", port, "up"},
            {"-n", ns, "addr", "add", m_addresses.at(i), "brd", "+", "dev", "eth0"},
            {"-n", ns, "link", "set", "lo", "up"},
            {"-n", ns, "link", "set", "eth0", "up"},
            {"-n", ns, "route", "add", "default", "dev", "eth0"},
        };
        for (const QStringList &step : steps)
            if (!RunIp(step, &error))
                return error;
    }
    return QString();
}

QString NetNamespaces::createPair()
{
    QString error;
    if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), first}, &error))
        return error;
    m_created = true;
    if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), second}, &error))
        return error;
    // Puts one end into each namespace, so both must have been made before.
    if (!RunIp({"link", "add", "v1", "netns", first, "type", "veth", "peer", "name", "v2", "netns", second}, &error))
        return error;
    const struct {
        const QString &ns;
        const char *device;
        const char *address;
    } sides[] = {{first, "v1", "10.77.0.1/24"}, {second, "v2", "10.77.0.2/24"}};
    // The same steps as in createNetwork, run in each namespace on its own end: address, links up,
    // then the route that needs the link.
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

bool NetNamespaces::inside(const QString &ns, const std::function<void()> &work) const
{
    bool entered = false;
    // setns changes the network namespace of the calling thread alone, so a thread of its own
    // enters and the caller stays where it was. The join below keeps the captured references valid
    // while work runs.
    std::thread thread([&] {
        // "ip netns add" leaves a handle to each namespace under this folder.
        const int nsFile = open(QFile::encodeName(QStringLiteral("/run/netns/") + ns).constData(), O_RDONLY | O_CLOEXEC);
        if (nsFile < 0)
            return;
        entered = setns(nsFile, CLONE_NEWNET) == 0;
        // The descriptor is needed for entering only; the thread stays inside without it.
        close(nsFile);
        if (entered)
            work();
    });
    thread.join();
    return entered;
}

int NetNamespaces::boundSocket(const QString &ns, const char *address, uint16_t port) const
{
    int result = -1;
    inside(ns, [&] {
        // A socket belongs for life to the namespace it was created in, so the caller can use it
        // from its own thread. The caller owns the descriptor and closes it.
        const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        inet_pton(AF_INET, address, &local.sin_addr);
        // Binding fails when the address is not one of this namespace's; the socket is then closed
        // and -1 returned. Port 0 lets the kernel choose a free port.
        if (socket >= 0 && bind(socket, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0)
            result = socket;
        else if (socket >= 0)
            close(socket);
    });
    return result;
}

bool SendDatagram(int socket, const char *address, uint16_t port, const QByteArray &bytes)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address, &to.sin_addr);
    // A failed send returns -1, which never equals the size. Sending to a broadcast address needs
    // SO_BROADCAST on the socket, which boundSocket does not set.
    return sendto(socket, bytes.constData(), static_cast<size_t>(bytes.size()), 0,
                  reinterpret_cast<sockaddr *>(&to), sizeof to) == bytes.size();
}
