// The script does the server work (initialise, start, wait until it answers)
// exactly as the test fixture and the developer scripts do; here it is run
// with a time limit, and the account is made through the socket by the
// server's administrator, the user who runs the program.
#include "localdb.h"

#include "bufferpool.h"
#include "sqlmode.h"

#include "sqlquote.h"

#include "trace.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <mysql.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kStopTimeoutMs = 60000;

// The server programs live in sbin, which an ordinary user's PATH may lack.
QProcessEnvironment ScriptEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               env.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/local/sbin:/usr/sbin:/sbin"));
    return env;
}

bool ServerInstalled()
{
    const QStringList sbin = {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    return !QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty()
           || !QStandardPaths::findExecutable(QStringLiteral("mariadbd"), sbin).isEmpty();
}

bool RunScript(const LocalDbPlace &place, const QStringList &arguments, int timeoutMs)
{
    QProcess script;
    script.setProcessEnvironment(ScriptEnvironment());
    script.start(QStringLiteral("bash"), QStringList{place.script} + arguments);
    const bool finished = script.waitForFinished(timeoutMs);
    if (!finished) {
        script.kill();
        script.waitForFinished(5000);
        LogNotice("private database server did not answer within %d s (%s)", (timeoutMs + 999) / 1000,
                  qUtf8Printable(place.dataDir));
        // A server still coming up would hold the folder: stop it.
        if (arguments.value(0) == QLatin1String("start"))
            RunScript(place, {QStringLiteral("stop"), place.dataDir}, kStopTimeoutMs);
        return false;
    }
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        LogNotice("private database server %s failed: %s", qUtf8Printable(arguments.value(0)),
                  script.readAllStandardError().trimmed().constData());
        return false;
    }
    return true;
}

bool RunAll(MYSQL *admin, const QStringList &statements)
{
    for (const QString &sql : statements) {
        if (mysql_query(admin, sql.toUtf8().constData()) != 0)
            return false;   // the text may hold the password: not traced
    }
    return true;
}

} // namespace

bool LocalPortAnswers(int port)
{
    if (port <= 0 || port > 65535)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

bool EnsureLocalDbAccount(const DbSettings &settings, const QString &socketPath)
{
    // An administrator given a password would get a network login.
    if (settings.userName.isEmpty() || settings.userName == QLatin1String("root")
        || settings.userName == LocalDbAdminUser()) {
        Trace("_DB_:本机数据库的应用帐户不能是管理员帐户: %s\n", qUtf8Printable(settings.userName));
        return false;
    }
    MYSQL *admin = mysql_init(nullptr);
    if (!admin)
        return false;
    mysql_options(admin, MYSQL_INIT_COMMAND, kStrictSqlModeStatement);
    bool ok = mysql_real_connect(admin, "localhost", LocalDbAdminUser().toUtf8().constData(), nullptr, nullptr, 0,
                                 socketPath.toUtf8().constData(), 0) != nullptr;
    if (!ok)
        LogNotice("private database server: no administrator login on %s (%s)", qUtf8Printable(socketPath),
                  mysql_error(admin));
    if (ok) {
        // The server listens on loopback only: an account for any host would
        // only widen who may try its password.
        QStringList statements{QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4")
                                   .arg(SqlQuoteName(settings.dbName)),
                               QStringLiteral("DROP USER IF EXISTS %1@'%'").arg(SqlQuote(settings.userName))};
        for (const char *host : {"localhost", "127.0.0.1"}) {
            const QString account = SqlQuote(settings.userName) + QLatin1Char('@') + SqlQuote(QString::fromLatin1(host));
            // The password in Config.xml rules, also over an account made earlier.
            statements << QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2")
                              .arg(account, SqlQuote(settings.password))
                       << QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(account, SqlQuote(settings.password))
                       << QStringLiteral("GRANT ALL PRIVILEGES ON %1.* TO %2")
                              .arg(SqlQuoteName(settings.dbName), account);
        }
        ok = RunAll(admin, statements);
        if (!ok)
            LogNotice("private database server: its account could not be made (error %u)", mysql_errno(admin));
    }
    mysql_close(admin);
    return ok;
}

LocalDbStart StartLocalDbService(const DbSettings &settings, const LocalDbPlace &place, int timeoutMs)
{
    const QString socketPath = place.dataDir + QStringLiteral("/mysqld.sock");
    if (LocalPortAnswers(settings.port)) {
        // Already running: when it is ours, its account is made sure of; a
        // server of someone else's is left as it is.
        if (QFileInfo::exists(socketPath))
            EnsureLocalDbAccount(settings, socketPath);
        return LocalDbStart::Started;
    }
    if (!QFileInfo::exists(place.script) || !ServerInstalled()) {
        LogNotice("private database server not started: %s", !QFileInfo::exists(place.script)
                                                                  ? qUtf8Printable(place.script + QStringLiteral(" missing"))
                                                                  : "mariadbd not installed");
        return LocalDbStart::NotInstalled;
    }
    if (!QDir().mkpath(place.dataDir)) {
        LogNotice("private database server not started: cannot make %s", qUtf8Printable(place.dataDir));
        return LocalDbStart::Failed;
    }
    const int pool = BufferPool::Megabytes(BufferPool::MachineBytes(), settings.bufferPoolMb);
    const QStringList arguments{QStringLiteral("start"), place.dataDir, QString::number(settings.port),
                                BufferPool::ScriptArgument(pool)};
    if (!RunScript(place, arguments, timeoutMs) || !EnsureLocalDbAccount(settings, socketPath))
        return LocalDbStart::Failed;
    return LocalDbStart::Started;
}
