// The pool: lending rules, many threads at once, the connection dialog path
// and the keep-alive walk.
#include "serverwait.h"
#include "dbkeepalive.h"
#include "mydbconn.h"
#include "poolfixture.h"

#include "testcapture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class PoolTest : public PoolFixture {
protected:
    PoolTest()
        : PoolFixture("mysql_pool")
    {
    }

    QString ConnectionId(IDbRecordset *rs)
    {
        return rs->Query("SELECT CONNECTION_ID() AS id") == 1 ? QString::fromUtf8(rs->GetField("id")) : QString();
    }
};

} // namespace

TEST_F(PoolTest, LendingRules)
{
    CDbPool closed(store);
    EXPECT_EQ(closed.Acquire(), nullptr) << "nothing is lent before start-up is done";

    IDbRecordset *first = pool.Acquire();
    IDbRecordset *second = pool.Acquire();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "all in use: a new connection";
    EXPECT_EQ(pool.Size(), 2);
    first->Release();
    second->Release();
    EXPECT_EQ(pool.Acquire(), first) << "oldest idle connection first";
    first->Release();

    // An idle connection marked dead is deleted by the next walk, and the
    // walk goes on to the connection after it.
    CTestCapture trace;
    static_cast<CMyDBConn *>(first)->m_valid = false;
    EXPECT_EQ(pool.Acquire(), second);
    EXPECT_EQ(pool.Size(), 1);
    EXPECT_FALSE(trace.LinesStartingWith("_DB_:删除无效连接:").isEmpty());
    EXPECT_FALSE(trace.LinesStartingWith("_DB_:旧连接:").isEmpty());
    second->Release();

    DbSettings empty = Settings();
    empty.dbName.clear();
    store.Set(empty);
    IDbRecordset *none = pool.Acquire();   // the idle one is still lent
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(pool.Acquire(), nullptr) << "a new connection needs a database name";
    EXPECT_TRUE(trace.HasLine("_DB_:数据库地址或数据库名为空，不能创建数据库连接!"));
    none->Release();
}

TEST_F(PoolTest, ManyThreadsNeverShareAConnection)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    QMutex mutex;
    QSet<IDbRecordset *> lent;
    std::atomic<int> shared{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                IDbRecordset *rs = pool.Acquire();
                if (!rs) {
                    ++failed;
                    continue;
                }
                {
                    QMutexLocker lock(&mutex);
                    if (lent.contains(rs))
                        ++shared;
                    lent.insert(rs);
                }
                if (rs->Query("SELECT 1 AS one") != 1 || QByteArray(rs->GetField("one")) != "1")
                    ++failed;
                {
                    QMutexLocker lock(&mutex);
                    lent.remove(rs);
                }
                rs->Release();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_LE(pool.Size(), kThreads);
}

TEST_F(PoolTest, FailedConnectAsksForSettingsAndACancelRefusesThatBorrowOnly)
{
    DbSettings wrong = Settings();
    wrong.dbName = "q8_no_such_database";
    store.Set(wrong);

    int asked = 0;
    pool.SetSettingsQuestion([&](DbSettings &settings) {
        ++asked;
        EXPECT_EQ(settings.dbName, "q8_no_such_database");
        settings.dbName = db.Name();   // the user corrects it
        return true;
    });
    CTestCapture trace;
    IDbRecordset *rs = pool.Acquire();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(store.Get().dbName, db.Name()) << "the corrected settings are kept";
    EXPECT_FALSE(trace.LinesStartingWith("_DB_:connect to host:127.0.0.1,port:0,db:q8_no_such_database,user:"
                                         + CTestDatabase::AdminUser() + " fail with err:")
                     .isEmpty());
    rs->Release();

    // Cancelled: that borrow fails and the user is told; the next borrow asks
    // again and connects once the server answers.
    CDbPool cancelling(store);
    cancelling.SetInitialised();
    store.Set(wrong);
    asked = 0;
    int told = 0;
    QString failure;
    cancelling.SetUnreachableReport([&] { ++told; });
    cancelling.SetSettingsQuestion([&](DbSettings &) { return failure = cancelling.LastFailure(), ++asked, false; });
    EXPECT_EQ(cancelling.Acquire(), nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(failure.contains("q8_no_such_database")) << "the form is told why: " << failure.toStdString();
    store.Set(Settings());
    IDbRecordset *afterCancel = cancelling.Acquire();
    EXPECT_NE(afterCancel, nullptr) << "a cancel refuses that one borrow only";
    EXPECT_EQ(asked, 1);
    store.Set(wrong);   // the connection stays lent: the next borrow connects anew
    EXPECT_EQ(cancelling.Acquire(), nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(told, 2) << "told again after the server had answered";
    if (afterCancel)
        afterCancel->Release();

    // Without user interface the error goes to the host; the next request tries again.
    CDbPool headless(store);
    headless.SetInitialised();
    wrong.noUserInterface = true;
    store.Set(wrong);
    QStringList reports;
    asked = 0;
    headless.SetErrorReport([&](const QString &text) { reports << text; });
    headless.SetSettingsQuestion([&](DbSettings &) { return ++asked, true; });
    EXPECT_EQ(headless.Acquire(), nullptr);
    EXPECT_EQ(reports, QStringList{"无法连接数据库! 请检查连接配置及数据库服务是否正常。"});
    store.Set(Settings());
    IDbRecordset *later = headless.Acquire();
    EXPECT_NE(later, nullptr);
    EXPECT_EQ(asked, 0) << "nobody is asked without a user interface";
    if (later)
        later->Release();
}

TEST_F(PoolTest, KeepAliveClosesDeadIdleConnectionsOnly)
{
    IDbRecordset *idle = pool.Acquire();
    IDbRecordset *busy = pool.Acquire();
    const QString idleId = ConnectionId(idle);
    const QString busyId = ConnectionId(busy);
    idle->Release();

    CTestCapture trace;
    CDbKeepAlive keepAlive(pool);
    keepAlive.SetInterval(1, 20);
    keepAlive.Start();
    ASSERT_TRUE(db.Exec("KILL " + idleId));
    ASSERT_TRUE(db.Exec("KILL " + busyId));
    EXPECT_TRUE(AwaitServer([this] { return pool.Size() == 1; }));
    EXPECT_EQ(pool.Size(), 1) << "the dead idle connection is closed, the lent one kept";
    const QString line = QString("_DB_:连接:%1经过mysql_ping检查，发现已经无效，被关闭! ")
                             .arg(static_cast<CMyDBConn *>(idle)->Identity(), 0, 16);
    EXPECT_TRUE(trace.HasLine(line));

    QElapsedTimer timer;
    timer.start();
    keepAlive.Stop();
    keepAlive.Join();
    EXPECT_LT(timer.elapsed(), 1000) << "the threads end soon after the stop flag";
    busy->Release();
}

// A logout or exit stops the keep-alive in the middle of its pause: the
// threads end at once, not when the pause would have ended.
TEST_F(PoolTest, KeepAliveStopsInTheMiddleOfItsPause)
{
    CDbKeepAlive keepAlive(pool);
    keepAlive.SetInterval(1, 120000);
    keepAlive.Start();
    QElapsedTimer timer;
    timer.start();
    keepAlive.Stop();
    keepAlive.Join();
    EXPECT_LT(timer.elapsed(), 30000) << "the stop does not wait out the two-minute pause";
}

// A server restart ends every pooled session while the pool still holds them
// as valid: a read outside a transaction gets a new session and runs again; a
// write, or any statement inside a transaction, fails and is not repeated.
TEST_F(PoolTest, LostSessionRetriesAReadOnceAndNeverAWrite)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE lost_write (id INT PRIMARY KEY)"));
    int told = 0;
    pool.SetUnreachableReport([&] { ++told; });

    struct LostCase {
        const char *name;
        const char *before;      // run on the session before it is killed
        const char *statement;   // run after the kill
        bool query;              // through Query (else Execute)
        bool answered;
    };
    const LostCase cases[] = {
        {"read", nullptr, "SELECT COUNT(*) AS n FROM lost_write", true, true},
        {"read in parentheses", nullptr, "(SELECT COUNT(*) AS n FROM lost_write)", true, true},
        {"write by Execute", nullptr, "INSERT INTO lost_write VALUES (1)", false, false},
        {"write by Query", nullptr, "INSERT INTO lost_write VALUES (2)", true, false},
        {"read in a transaction", "START TRANSACTION", "SELECT COUNT(*) AS n FROM lost_write", true, false},
    };
    for (const LostCase &c : cases) {
        SCOPED_TRACE(c.name);
        told = 0;
        IDbRecordset *rs = pool.Acquire();
        ASSERT_NE(rs, nullptr);
        if (c.before) {
            ASSERT_TRUE(rs->Execute(c.before));
        }
        const QString before = ConnectionId(rs);
        ASSERT_TRUE(db.Exec("KILL " + before));
        const bool answered = c.query ? rs->Query(c.statement) == 1 : rs->Execute(c.statement);
        EXPECT_EQ(answered, c.answered);
        if (answered) {
            EXPECT_EQ(QByteArray(rs->GetField("n")), "0");
            EXPECT_NE(ConnectionId(rs), before);
            EXPECT_EQ(told, 0);
        } else {
            EXPECT_EQ(told, 1) << "the user is told the connection was lost";
        }
        rs->Release();
    }
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM lost_write"), "0") << "no write was repeated";
    IDbRecordset *next = pool.Acquire();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Query("SELECT 1 AS one"), 1) << "the next action works";
    next->Release();
}
