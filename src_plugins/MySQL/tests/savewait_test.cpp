// A save that meets a table another client holds locked: the window shows
// that it waits, the save fails at the server's time-out, nothing is stored,
// and the user is told the database is busy or unreachable.
#include "poolfixture.h"

#include "savewait.h"
#include "systemtexts.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

CDbPool *g_waitPool = nullptr;

void PoolBusSend(int id, intptr_t, intptr_t b)
{
    if (id == PM_DB_GET_RECORDSET && b)
        *reinterpret_cast<IDbRecordset **>(b) = g_waitPool->Acquire();
}

class SaveWaitDbTest : public PoolFixture {
protected:
    SaveWaitDbTest()
        : PoolFixture("mysql_savewait")
    {
    }
};

TEST_F(SaveWaitDbTest, LockedTableIsToldAsBusyAndNothingIsSaved)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE waited (id INT PRIMARY KEY) ENGINE=InnoDB"));
    ASSERT_TRUE(db.Exec("LOCK TABLES waited WRITE")) << "another client holds the table";
    g_waitPool = &pool;
    QWidget window;
    window.show();
    CSaveWait wait(&window, &PoolBusSend);
    wait.SetShowAfter(300);
    wait.SetBusyAfter(1500);
    bool noticeSeen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        noticeSeen = noticeSeen || window.findChild<QLabel *>(QStringLiteral("savingNotice"));
    });
    look.start(50);
    const bool saved = wait.Run([this] {
        IDbRecordset *rs = pool.Acquire();
        if (!rs)
            return false;
        const bool done = rs->Execute("SET SESSION lock_wait_timeout = 2") && rs->Execute("INSERT INTO waited VALUES (1)");
        rs->Release();
        return done;
    });
    look.stop();
    ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(noticeSeen) << "the wait was shown";
    EXPECT_TRUE(wait.ServerTrouble());
    EXPECT_EQ(wait.FailureText(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM waited"), "0");

    // The next try, with the table free, saves.
    EXPECT_TRUE(wait.Run([this] {
        IDbRecordset *rs = pool.Acquire();
        const bool done = rs && rs->Execute("INSERT INTO waited VALUES (1)");
        if (rs)
            rs->Release();
        return done;
    }));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM waited"), "1");
    g_waitPool = nullptr;
}

} // namespace
