/*
 * Runs a private MariaDB server in a network namespace and talks to it through the command-line
 * client. Start comes first: it writes the settings, fills a data folder, launches the server and
 * polls until a query is answered. Admin and Rows then go through Client, which starts a new
 * client process per call over the unix socket in m_dir, so the caller need not be inside the
 * namespace.
 */
#include "clinicserver.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace {

const QString kStockServerSettings = QStringLiteral("/etc/mysql/mariadb.conf.d/50-server.cnf");

} // namespace

CClinicServer::~CClinicServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // A clean shutdown gets 30 s before the kill. The waits matter because m_dir is destroyed
    // after this body and removes the data folder the server would still be using.
    m_server.terminate();
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// The stock file with its bind-address replaced by the settings, then what
// keeps this server apart from any other on the machine.
QString CClinicServer::WriteSettings(const QStringList &settings) const
{
    // Used only where the stock file cannot be opened; otherwise its text replaces this.
    QString text = QStringLiteral("[mysqld]\ncharacter-set-server = utf8mb4\ncollation-server = utf8mb4_general_ci\n");
    QFile stock(kStockServerSettings);
    if (stock.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(stock.readAll());
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines << (line.trimmed().startsWith(QLatin1String("bind-address")) ? QString() : line);
    text = lines.join(QLatin1Char('\n'));
    // Appended last because a later value in an option file overrides an earlier one. The single
    // arg call fills all places in one pass, so a "%2" inside settings would stay as it is.
    text += QStringLiteral("\n[mysqld]\n%1\ndatadir = %2\nsocket = %3\npid-file = %4\nport = 3306\nlog-error = %5\n"
                           "tmpdir = %6\nuser = root\n")
                .arg(settings.join(QLatin1Char('\n')), m_dir.filePath(QStringLiteral("data")), m_dir.filePath(QStringLiteral("mysqld.sock")),
                     m_dir.filePath(QStringLiteral("mysqld.pid")), m_dir.filePath(QStringLiteral("mysqld.err")),
                     m_dir.filePath(QStringLiteral("tmp")));
    const QString path = m_dir.filePath(QStringLiteral("server.cnf"));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0 ? path : QString();
}

QString CClinicServer::Start(const QString &netns, const QStringList &settings)
{
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("tmp")))
        return QStringLiteral("no private folder");
    const QString file = WriteSettings(settings);
    if (file.isEmpty())
        return QStringLiteral("cannot write the server's settings");
    QProcess install;
    // --defaults-file has to be the first option. Socket authentication lets the system's root in
    // without a password, which Client relies on.
    install.start(QStringLiteral("mariadb-install-db"),
                  {QStringLiteral("--defaults-file=") + file, QStringLiteral("--auth-root-authentication-method=socket"),
                   QStringLiteral("--skip-test-db")});
    if (!install.waitForFinished(120000) || install.exitCode() != 0)
        return QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(install.readAllStandardError()).right(500);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // "ip netns exec" becomes the server process itself, so terminate and kill in the destructor
    // reach mariadbd.
    m_server.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), netns, QStringLiteral("mariadbd"),
                                          QStringLiteral("--defaults-file=") + file});
    // The socket appears some time after the launch. 600 rounds with 100 ms between them allow
    // about 60 s, plus the time the clients take.
    for (int i = 0; i < 600; ++i) {
        if (m_server.state() == QProcess::NotRunning)
            break;
        QString answer;
        if (Client({QStringLiteral("-e"), QStringLiteral("SELECT 1")}, QString(), &answer).isEmpty())
            return QString();
        QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("mysqld.err")));
    return QStringLiteral("the server did not answer: ") + (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(1000)) : QString());
}

QString CClinicServer::Client(const QStringList &args, const QString &input, QString *output) const
{
    QProcess client;
    // --no-defaults keeps the machine's client settings out. -N drops the column names and -B
    // separates cells by tabs, the form Rows splits.
    client.start(QStringLiteral("mariadb"), QStringList{QStringLiteral("--no-defaults"),
                                                        QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("mysqld.sock")),
                                                        QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("-B")} + args);
    if (!client.waitForStarted(10000))
        return QStringLiteral("the client did not start");
    client.write(input.toUtf8());
    // Without the end of input the client would keep waiting for more statements.
    client.closeWriteChannel();
    if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        return QString::fromUtf8(client.readAllStandardError()).trimmed() + QStringLiteral(" (the client failed)");
    *output = QString::fromUtf8(client.readAllStandardOutput());
    return QString();
}

QString CClinicServer::Admin(const QString &statements) const
{
    QString output;
    return Client({}, statements, &output);
}

QList<QStringList> CClinicServer::Rows(const QString &database, const QString &query) const
{
    QString output;
    QList<QStringList> rows;
    // A failed query gives one row with the cell "query failed", so it differs from an empty
    // result.
    if (!Client({QStringLiteral("-D"), database, QStringLiteral("-e"), query}, QString(), &output).isEmpty())
        return {{QStringLiteral("query failed")}};
    // "1\tA\n2\tB\n" becomes {1, A} and {2, B}; skipping empty parts drops the piece after the
    // last newline.
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}
