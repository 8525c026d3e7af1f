// A private server of this test's own, started by the module's start logic:
// first use creates the account, which alone logs in over TCP; a restart
// under a live pool kills its idle connection, which is then detected and
// replaced; a paused server fails a query within the time-out. Also the
// start's limits.
#include "dbpool.h"
#include "localdb.h"

#include "testcapture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <mysql.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

const QString kScript = QStringLiteral(Q8_SOURCE_DIR "/tools/database.sh");

bool StopServer(const QString &dataDir)
{
    return QProcess::execute("bash", {kScript, "stop", dataDir}) == 0;
}

} // namespace

// One server for the tests that need it: starting one takes long.
class PrivateServer : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        place = LocalDbPlace{kScript, dir->path() + "/MySQL"};
        settings.port = FreePort();
        settings.dbName = "q8_restart";
        settings.userName = "q8_restart";
        settings.password = "r'1\\";
        settings.bufferPoolMb = 256;   // the server's chunk is 128 MB: taken as it is
        started = StartLocalDbService(settings, place) == LocalDbStart::Started;
    }
    static void TearDownTestSuite()
    {
        StopServer(place.dataDir);
        delete dir;
    }
    void SetUp() override { ASSERT_TRUE(started); }

    static bool TcpLogin(const char *user, const QString &password)
    {
        MYSQL *handle = mysql_init(nullptr);
        const bool ok = mysql_real_connect(handle, "127.0.0.1", user, password.toUtf8().constData(), nullptr,
                                           static_cast<unsigned int>(settings.port), nullptr, 0)
                        != nullptr;
        mysql_close(handle);
        return ok;
    }

    static pid_t ServerPid()
    {
        QFile file(place.dataDir + "/mysqld.pid");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    static QTemporaryDir *dir;
    static LocalDbPlace place;
    static DbSettings settings;
    static bool started;
};

QTemporaryDir *PrivateServer::dir = nullptr;
LocalDbPlace PrivateServer::place;
DbSettings PrivateServer::settings;
bool PrivateServer::started = false;

// Only the application account logs in over TCP, with the password of the
// settings; a changed setting changes the account's password.
TEST_F(PrivateServer, OnlyTheConfiguredAccountLogsInOverTcp)
{
    EXPECT_TRUE(TcpLogin("q8_restart", settings.password));
    EXPECT_FALSE(TcpLogin("q8_restart", "w8"));
    EXPECT_FALSE(TcpLogin("root", ""));
    EXPECT_FALSE(TcpLogin(LocalDbAdminUser().toUtf8().constData(), ""));
    for (const char *folder : {"", "/data"}) {
        EXPECT_EQ(QFile::permissions(place.dataDir + folder) & 0x0077, 0) << folder << " is open to others";
    }

    DbSettings changed = settings;
    changed.password = "another one";
    ASSERT_EQ(StartLocalDbService(changed, place), LocalDbStart::Started);
    EXPECT_TRUE(TcpLogin("q8_restart", changed.password));
    EXPECT_FALSE(TcpLogin("q8_restart", settings.password));
    ASSERT_EQ(StartLocalDbService(settings, place), LocalDbStart::Started);

    // An administrator is never given a password.
    DbSettings admin = settings;
    admin.userName = "root";
    EXPECT_FALSE(EnsureLocalDbAccount(admin, place.dataDir + "/mysqld.sock"));
    EXPECT_FALSE(TcpLogin("root", settings.password));
}

// The pool of the settings reaches the server the module starts, and stays
// when the server is started again without a size (as the backup tool does).
TEST_F(PrivateServer, ServerTakesTheBufferPoolOfTheSettings)
{
    const auto pool = [] {
        QString bytes;
        MYSQL *handle = mysql_init(nullptr);
        if (mysql_real_connect(handle, "127.0.0.1", "q8_restart", settings.password.toUtf8().constData(), nullptr,
                               static_cast<unsigned int>(settings.port), nullptr, 0)
            && mysql_query(handle, "SELECT @@innodb_buffer_pool_size") == 0) {
            MYSQL_RES *result = mysql_store_result(handle);
            MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
            bytes = QString::fromLatin1(row ? row[0] : "");
            mysql_free_result(result);
        }
        mysql_close(handle);
        return bytes;
    };
    EXPECT_EQ(pool(), QStringLiteral("268435456"));
    ASSERT_TRUE(StopServer(place.dataDir));
    ASSERT_EQ(QProcess::execute("bash", {kScript, "start", place.dataDir, QString::number(settings.port)}), 0);
    EXPECT_EQ(pool(), QStringLiteral("268435456"));
}

TEST_F(PrivateServer, DeadConnectionIsReconnectedForARead)
{
    ASSERT_EQ(StartLocalDbService(settings, place), LocalDbStart::Started) << "already running counts as started";

    CDbSettingsStore store;
    store.Set(settings);   // TCP to 127.0.0.1 with the configured account
    CDbPool pool(store);
    pool.SetInitialised();
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->Execute("CREATE TABLE t(id int)"));
    ASSERT_TRUE(rs->Execute("INSERT INTO t VALUES(1)"));
    rs->Release();

    ASSERT_TRUE(StopServer(place.dataDir));
    ASSERT_EQ(StartLocalDbService(settings, place), LocalDbStart::Started);

    IDbRecordset *old = pool.Acquire();
    ASSERT_EQ(old, rs) << "the pool does not know yet";
    // A read that finds its session gone after the restart connects again and
    // runs once more.
    EXPECT_EQ(old->Query("SELECT id FROM t"), 1);
    old->Release();
    IDbRecordset *fresh = pool.Acquire();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Query("SELECT id FROM t"), 1);
    EXPECT_EQ(pool.Size(), 1);
    fresh->Release();
}

// A server that stops answering mid-query (paused, as a vanished host looks
// to the client): the statement fails within the configured time, and once
// the server answers again the next borrow works.
TEST_F(PrivateServer, PausedServerFailsTheQueryInTime)
{
    DbSettings quick = settings;
    quick.readTimeout = 2;
    quick.writeTimeout = 2;
    CDbSettingsStore store;
    store.Set(quick);
    CDbPool pool(store);
    pool.SetInitialised();
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    const pid_t server = ServerPid();
    ASSERT_GT(server, 0);

    CTestCapture trace;
    QElapsedTimer timer;
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    timer.start();
    const int32_t rows = rs->Query("SELECT SLEEP(0.1)");
    const qint64 elapsed = timer.elapsed();
    kill(server, SIGCONT);
    EXPECT_EQ(rows, -1);
    EXPECT_GE(elapsed, 1500) << "the server was not paused";
    EXPECT_LT(elapsed, 15000) << "the query waited past its time-out";
    EXPECT_FALSE(trace.LinesStartingWith("_DB_[fail:").isEmpty()) << "the failure is reported";
    rs->Release();

    IDbRecordset *next = pool.Acquire();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Query("SELECT 1"), 1);
    next->Release();
}

TEST(DbRestart, StartGivesUpInTimeAndNeedsTheScript)
{
    QTemporaryDir dir;
    DbSettings settings;
    settings.port = FreePort();
    CTestCapture trace;
    EXPECT_EQ(StartLocalDbService(settings, {dir.path() + "/missing.sh", dir.path() + "/data"}),
              LocalDbStart::NotInstalled);
    EXPECT_EQ(trace.LinesStartingWith("private database server not started:").size(), 1);

    const QString hanging = dir.path() + "/hanging.sh";
    QFile script(hanging);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("[ \"$1\" = start ] && exec sleep 30\nexit 0\n");
    script.close();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(StartLocalDbService(settings, {hanging, dir.path() + "/data"}, 500), LocalDbStart::Failed);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(trace.LinesStartingWith("private database server did not answer within 1 s").isEmpty());
}
