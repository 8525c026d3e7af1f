// A private server of this test's own, started by the module's start logic:
// first use creates the account, a restart under a live pool kills its idle
// connection, which is then detected and replaced. Also the start's limits.
#include "dbpool.h"
#include "localdb.h"

#include "testcapture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <netinet/in.h>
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

struct ServerGuard {
    QString dataDir;
    ~ServerGuard() { StopServer(dataDir); }
};

} // namespace

TEST(DbRestart, DeadConnectionIsDetectedAndReplaced)
{
    QTemporaryDir dir;
    const LocalDbPlace place{kScript, dir.path() + "/MySQL"};
    ServerGuard guard{place.dataDir};
    DbSettings settings;
    settings.port = FreePort();
    settings.dbName = "q8_restart";
    settings.userName = "q8_restart";
    settings.password = "r'1\\";
    ASSERT_EQ(StartLocalDbService(settings, place), LocalDbStart::Started);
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

    CTestCapture trace;
    IDbRecordset *old = pool.Acquire();
    ASSERT_EQ(old, rs) << "the pool does not know yet";
    EXPECT_EQ(old->Query("SELECT id FROM t"), -1);
    old->Release();
    IDbRecordset *fresh = pool.Acquire();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(trace.LinesStartingWith("_DB_:删除无效连接:").isEmpty());
    EXPECT_FALSE(trace.LinesStartingWith("_DB_:新连接:").isEmpty());
    EXPECT_EQ(fresh->Query("SELECT id FROM t"), 1);
    EXPECT_EQ(pool.Size(), 1);
    fresh->Release();
}

TEST(DbRestart, StartGivesUpInTimeAndNeedsTheScript)
{
    QTemporaryDir dir;
    DbSettings settings;
    settings.port = FreePort();
    EXPECT_EQ(StartLocalDbService(settings, {dir.path() + "/missing.sh", dir.path() + "/data"}),
              LocalDbStart::NotInstalled);

    const QString hanging = dir.path() + "/hanging.sh";
    QFile script(hanging);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("[ \"$1\" = start ] && exec sleep 30\nexit 0\n");
    script.close();
    CTestCapture trace;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(StartLocalDbService(settings, {hanging, dir.path() + "/data"}, 500), LocalDbStart::Failed);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(trace.LinesStartingWith("_DB_:本机数据库在1秒内未能启动").isEmpty());
}
