// Fixture access for the database tests.
#include "testdb.h"

#include "trace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Guards captured, so trace lines may arrive from threads other than the one running the test.
QMutex captureMutex;
// One list for the whole process. A second TraceCapture would clear the first one's lines, and
// destroying either removes the sink, so keep only one alive at a time.
QStringList captured;

void Capture(const QString &line)
{
    QMutexLocker lock(&captureMutex);
    captured << line;
}

} // namespace

// ADD_FAILURE marks the test as failed but does not stop it; the caller still gets an empty
// string.
QString FixtureSocket()
{
    const QString socket = qEnvironmentVariable("Q8_TEST_DB_SOCKET");
    if (socket.isEmpty())
        ADD_FAILURE() << "Q8_TEST_DB_SOCKET is not set: run through ctest (DATABASE fixture)";
    return socket;
}

// Returns 0 when the file cannot be opened or holds no number. Trimming removes a final newline.
int FixturePort()
{
    QFile file(qEnvironmentVariable("Q8_TEST_DB_PORT_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

// The process id keeps test processes running side by side apart: "savewait" in process 4711 gives
// q8_savewait_4711.
TestDatabase::TestDatabase(const char *name)
    : m_name(QStringLiteral("q8_%1_%2").arg(QString::fromLatin1(name)).arg(getpid()))
{
    m_root = mysql_init(nullptr);
    const QByteArray socket = FixtureSocket().toUtf8();
    // For the host "localhost" the client library uses the Unix socket, so the port stays 0.
    if (!mysql_real_connect(m_root, "localhost", "root", nullptr, nullptr, 0, socket.constData(), 0)) {
        ADD_FAILURE() << "fixture server: " << mysql_error(m_root);
        return;
    }
    mysql_set_character_set(m_root, "utf8mb4");
    // Clears what a killed run with the same process id may have left, which would make CREATE
    // fail.
    Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
    Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(m_name));
    mysql_select_db(m_root, m_name.toUtf8().constData());
}

TestDatabase::~TestDatabase()
{
    Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
    mysql_close(m_root);
}

DbSettings TestDatabase::Settings() const
{
    DbSettings settings;
    settings.serverIP = QStringLiteral("127.0.0.1");
    settings.socketPath = FixtureSocket();
    settings.userName = QStringLiteral("root");
    // The fixture's root has no password, so a default one must not be sent.
    settings.password.clear();
    settings.dbName = m_name;
    settings.port = 0;
    return settings;
}

// A failed statement is reported here, so the test fails even if the caller ignores the result.
bool TestDatabase::Exec(const QString &sql)
{
    if (mysql_query(m_root, sql.toUtf8().constData()) != 0) {
        ADD_FAILURE() << sql.toStdString() << ": " << mysql_error(m_root);
        return false;
    }
    // A result set must be taken off the connection before the next query, or the library reports
    // commands out of sync. Statements without rows give null here.
    if (MYSQL_RES *result = mysql_store_result(m_root))
        mysql_free_result(result);
    return true;
}

TraceCapture::TraceCapture()
{
    QMutexLocker lock(&captureMutex);
    captured.clear();
    SetTraceSink(&Capture);
}

TraceCapture::~TraceCapture()
{
    SetTraceSink(nullptr);
}

QStringList TraceCapture::Lines() const
{
    QMutexLocker lock(&captureMutex);
    return captured;
}

bool TraceCapture::Has(const QString &line) const
{
    for (const QString &l : Lines()) {
        // Captured lines end in a newline: Has("x") matches "x\n" but not "xy\n".
        if (l == line + QLatin1Char('\n'))
            return true;
    }
    return false;
}

bool TraceCapture::HasPrefix(const QString &start) const
{
    for (const QString &l : Lines()) {
        if (l.startsWith(start))
            return true;
    }
    return false;
}

void EnsureApplication()
{
    // QApplication keeps references to argc and argv for its whole life, so they must be static.
    static int argc = 1;
    static char name[] = "MySQLTest";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

TestConfigFile::TestConfigFile(const QByteArray &content)
{
    QTemporaryDir dir;
    // The local QTemporaryDir would otherwise delete the folder when the constructor returns; the
    // destructor removes it instead.
    dir.setAutoRemove(false);
    m_dir = dir.path();
    m_path = m_dir + QStringLiteral("/Config.xml");
    if (!content.isEmpty()) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    qputenv("Q8_CONFIG_XML", m_path.toUtf8());
}

TestConfigFile::~TestConfigFile()
{
    qunsetenv("Q8_CONFIG_XML");
    QDir(m_dir).removeRecursively();
}

QByteArray TestConfigFile::Content() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
