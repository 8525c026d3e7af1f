// A stand-in host for the Networking module's tests. It writes a Config.xml,
// loads the module on the test bus, which also answers for the users, staff
// and settings modules, and runs commands read line by line from standard
// input. Every PM_NET_RECEIVED is printed as a RECV line on standard output.
//
// It refuses to start the module in UDP mode outside a network namespace of
// its own, so that no test can put a datagram on the machine's interfaces.
#include "configxml.h"
#include "testbus.h"
#include "testfakes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QSocketNotifier>
#include <QThread>

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>

namespace {

struct Options {
    QString module;
    QString dir;
    QHash<QString, QString> config;   // Networking keys to write
    QString userId;
    QString userName;
    int headOffice = 0;
    bool chain = false;
};

Options options;
CTestFakes fakes;
std::mutex outputMutex;
MODULE_HANDLE module = nullptr;

void Print(const QString &line)
{
    std::lock_guard lock(outputMutex);
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintRecord(const NET_RECORD *record, intptr_t b)
{
    const bool mainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    const QString data = record->data
        ? QString::fromLatin1(QByteArray(static_cast<const char *>(record->data), record->len).toHex())
        : QStringLiteral("null");
    Print(QStringLiteral("RECV b=%1 thread=%2 flags=%3 len=%4 data=%5")
              .arg(b).arg(mainThread ? "main" : "other")
              .arg(record->flags, 8, 16, QLatin1Char('0')).arg(record->len).arg(data));
}

// What the other modules would answer, and the printing stand-in for every
// module's PM_NET_RECEIVED handler.
void AddOtherModules(CTestBus &bus)
{
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = options.userId; });
    fakes.staffNames.insert(options.userId, options.userName);
    fakes.Install(bus, CTestFakes::StaffNames);
    bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE,
                   [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = options.headOffice; });
    bus.AddHandler(PM_SETTING_GET, [](intptr_t a, intptr_t b) {
        if (QByteArray(reinterpret_cast<const char *>(a)) == "IsChainMode")
            *reinterpret_cast<QString *>(b) = options.chain ? QStringLiteral("1") : QString();
    });
    bus.AddHandler(PM_NET_RECEIVED,
                   [](intptr_t a, intptr_t b) { PrintRecord(reinterpret_cast<const NET_RECORD *>(a), b); });
}

// The test starts the driver either directly or through "ip netns exec",
// which leaves the test as the parent: only the latter gives a namespace
// other than the parent's.
bool InOwnNetworkNamespace()
{
    char own[64] = {};
    char parent[64] = {};
    const QByteArray parentLink = "/proc/" + QByteArray::number(getppid()) + "/ns/net";
    if (readlink("/proc/self/ns/net", own, sizeof own - 1) <= 0
        || readlink(parentLink.constData(), parent, sizeof parent - 1) <= 0)
        return false;
    return QByteArray(own) != QByteArray(parent);
}

bool WriteConfig()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n<Networking>\n");
    for (auto it = options.config.cbegin(); it != options.config.cend(); ++it)
        xml += QStringLiteral("<%1>%2</%1>\n").arg(it.key(), it.value());
    xml += QStringLiteral("</Networking>\n</Root>\n");
    const QString path = QDir(options.dir).filePath(QStringLiteral("Config.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(xml.toUtf8());
    qputenv("Q8_CONFIG_XML", QFile::encodeName(path));
    return true;
}

bool ParseOptions(const QStringList &args)
{
    static const QHash<QString, QString> keys = {
        {"--mode", "Mode"}, {"--group", "multiIP"}, {"--port", "multiPort"}, {"--local", "localIP"}};
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (arg == "--head-office") {
            options.headOffice = 1;
            continue;
        }
        if (arg == "--chain") {
            options.chain = true;
            continue;
        }
        if (keys.contains(arg))
            options.config.insert(keys[arg], value);
        else if (arg == "--module")
            options.module = value;
        else if (arg == "--dir")
            options.dir = value;
        else if (arg == "--user")
            options.userId = value;
        else if (arg == "--name")
            options.userName = value;
        else
            return false;
        ++i;
    }
    return !options.module.isEmpty() && !options.dir.isEmpty();
}

// "send FLAGS HEX|- [LEN]"
void SendRecord(const QStringList &words, bool fromOtherThread)
{
    const uint32_t flags = words.value(1).toUInt(nullptr, 16);
    const bool hasData = words.value(2) != QLatin1String("-");
    const QByteArray payload = hasData ? QByteArray::fromHex(words.value(2).toLatin1()) : QByteArray();
    const uint32_t len = words.size() > 3 ? words[3].toUInt() : static_cast<uint32_t>(payload.size());
    NET_RECORD record {flags, hasData ? payload.constData() : nullptr, len};
    auto send = [&record] { CTestBus::BusSend(PM_NET_SEND, reinterpret_cast<intptr_t>(&record), 0); };
    if (fromOtherThread)
        std::thread(send).join();
    else
        send();
    Print(QStringLiteral("SENT %1").arg(record.flags, 8, 16, QLatin1Char('0')));
}

void Initialize()
{
    CTestBus &bus = CTestBus::Instance();
    bus.RunHostInit();
    Print(QStringLiteral("INIT %1").arg(bus.IsLoaded(module) ? 1 : 0));
}

void Exit()
{
    const bool unloaded = CTestBus::Instance().Exit();
    module = nullptr;
    Print(unloaded ? QStringLiteral("EXITED") : QStringLiteral("EXITED but ") + CTestBus::Instance().LastError());
    QCoreApplication::quit();
}

void Run(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == "init") {
        Initialize();
    } else if (command == "send" || command == "sendbg") {
        SendRecord(words, command == "sendbg");
    } else if (command == "login") {
        CTestBus::BusSend(PM_USER_LOGIN, 0, 0);
    } else if (command == "logout") {
        const QByteArray id = words.value(1).toUtf8();
        CTestBus::BusSend(PM_USER_LOGOUT, reinterpret_cast<intptr_t>(id.constData()), 0);
    } else if (command == "status") {
        int32_t mode = -1;
        int32_t socket = -1;
        CTestBus::BusSend(PM_NET_GET_STATUS, reinterpret_cast<intptr_t>(&mode), reinterpret_cast<intptr_t>(&socket));
        CTestBus::BusSend(PM_NET_GET_STATUS, 0, 0);
        Print(QStringLiteral("STATUS mode=%1 socket=%2").arg(mode).arg(socket));
    } else if (command == "addr") {
        QString address = QStringLiteral("unset");
        CTestBus::BusSend(PM_NET_GET_LOCAL_ADDRESS, 0, reinterpret_cast<intptr_t>(&address));
        CTestBus::BusSend(PM_NET_GET_LOCAL_ADDRESS, 0, 0);
        Print(QStringLiteral("ADDR ") + address);
    } else if (command == "echo") {
        Print(line);
    } else if (command == "exit") {
        Exit();
    } else {
        Print(QStringLiteral("UNKNOWN ") + line);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!ParseOptions(app.arguments())) {
        std::fprintf(stderr, "usage: networking_driver --module SO --dir DIR [--mode N] [--group G] [--port P]"
                             " [--local IP] [--user ID] [--name NAME] [--head-office] [--chain]\n");
        return 2;
    }
    if (options.config.value("Mode") != "1" && !InOwnNetworkNamespace()) {
        std::fprintf(stderr, "REFUSED: UDP modes only inside a network namespace of the test's own\n");
        return 3;
    }
    if (!WriteConfig())
        return 2;
    // The tests read the module's trace lines (Q8_TRACE from the test).
    ApplyTraceLevel(QStringLiteral("networking_driver"));
    CTestBus &bus = CTestBus::Instance();
    module = bus.Load(options.module);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(options.module), qPrintable(bus.LastError()));
        return 2;
    }
    AddOtherModules(bus);

    // Commands arrive on standard input and run on the main thread, where
    // the module also delivers what it receives.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&input, &pending] {
        char buffer[65536];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // The test went away without "exit": shut down all the same.
            input.setEnabled(false);
            if (module)
                Exit();
            else
                QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0 && module; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            Run(line);
        }
    });
    return app.exec();
}
