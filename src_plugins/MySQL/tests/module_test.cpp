// The module's start-up and shut-down through a fake bus: host mode, branch
// choice, settings page, and the end of the run after a cancelled choice.
#include "dbmodule.h"
#include "testconfigfile.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <future>

namespace {

struct Sent {
    int id;
    intptr_t a;
    intptr_t b;
};
std::vector<Sent> sent;
int32_t serverModeAnswer = -1;

void FakeSend(int id, intptr_t a, intptr_t b)
{
    sent.push_back({id, a, b});
    if (id == PM_HOST_GET_SERVER_MODE && b)
        *reinterpret_cast<int32_t *>(b) = serverModeAnswer;
}

bool WasSent(int id)
{
    return std::any_of(sent.begin(), sent.end(), [id](const Sent &s) { return s.id == id; });
}

const char *const kBranches = "<Root><DBConnect><serverIP>10.0.0.1</serverIP></DBConnect><LoginServers>"
                              "<Server name=\"东店\" ip=\"10.0.0.1\"/><Server name=\"西店\" ip=\"10.0.0.2\"/>"
                              "</LoginServers></Root>";

} // namespace

TEST(DbModule, CancelledBranchChoiceEndsTheRun)
{
    TestConfigFile config(kBranches);
    sent.clear();
    CDbModule module(&FakeSend);
    module.SetBranchChooser([](const QString &, QString &) { return false; });
    uint8_t init = 1;
    module.OnHostInit(&init);
    EXPECT_EQ(init, 1) << "the module stays loaded for the exit sequence";
    int32_t proceed = 1;
    module.OnHostStart(&proceed);
    EXPECT_EQ(proceed, 0) << "the host does not go on";
    IDbRecordset *rs = reinterpret_cast<IDbRecordset *>(1);
    module.OnGetRecordset(&rs);
    EXPECT_EQ(rs, nullptr);
    EXPECT_FALSE(WasSent(PM_SETTING_ADD_PAGE));

    // The host's event loops are asked to end: a running loop returns at once.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    module.OnHostExit();
}

TEST(DbModule, StartUpWithChosenBranchAndShutDown)
{
    TestConfigFile config(kBranches);
    sent.clear();
    serverModeAnswer = 0;
    std::chrono::steady_clock::time_point stopped;
    {
        CDbModule module(&FakeSend);
        QString offered;
        module.SetBranchChooser([&](const QString &current, QString &chosen) {
            offered = current;
            chosen = "10.0.0.2";
            return true;
        });
        uint8_t init = 1;
        module.OnHostInit(&init);
        EXPECT_EQ(init, 1);
        EXPECT_EQ(offered, "10.0.0.1");
        offered.clear();
        module.OnHostInit(&init);   // listed twice in Plugin.ini: started once
        EXPECT_TRUE(offered.isEmpty());
        EXPECT_TRUE(WasSent(PM_HOST_GET_SERVER_MODE));
        EXPECT_TRUE(module.Settings().Get().noUserInterface);

        QString address;
        module.OnGetServerAddress(&address);
        EXPECT_EQ(address, "10.0.0.2") << "the chosen branch for this run";
        EXPECT_TRUE(config.Content().contains("<serverIP>10.0.0.1</serverIP>")) << "the file keeps its own";

        const auto page = std::find_if(sent.begin(), sent.end(), [](const Sent &s) { return s.id == PM_SETTING_ADD_PAGE; });
        ASSERT_NE(page, sent.end());
        EXPECT_EQ(reinterpret_cast<QWidget *>(page->a)->windowTitle(), "连接设置");
        EXPECT_EQ(page->b, 0) << "the local sheet";

        QString id;
        module.OnNewId(&id);
        EXPECT_EQ(id.size(), 32);
        module.OnNewId(nullptr);
        module.OnHostExit();
        stopped = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2)) << "unload waits briefly for the threads";
    serverModeAnswer = -1;
}

// A worker that cannot connect does not wait for the user-interface thread
// (which may be waiting for the worker): its borrow fails at once, without a
// dialog and without refusing later borrows; the user-interface thread asks.
TEST(DbModule, WorkerBorrowFailsWithoutWaitingForTheUserInterface)
{
    TestConfigFile config("<Root><DBConnect><serverIP>127.0.0.1</serverIP><port>1</port></DBConnect></Root>");
    sent.clear();
    CDbModule module(&FakeSend);
    int asked = 0;
    module.SetConnectionDialog([&](DbSettings &) { return ++asked, false; });
    uint8_t init = 1;
    module.OnHostInit(&init);

    auto worker = std::async(std::launch::async, [&] {
        IDbRecordset *rs = reinterpret_cast<IDbRecordset *>(1);
        module.OnGetRecordset(&rs);
        return rs;
    });
    // Blocked here as at exit: no event loop runs for the worker.
    const bool ended = worker.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the worker waits for the user-interface thread";
    if (!ended) {
        QCoreApplication::processEvents();
        worker.wait();
    }
    EXPECT_EQ(worker.get(), nullptr);
    EXPECT_EQ(asked, 0);

    IDbRecordset *rs = reinterpret_cast<IDbRecordset *>(1);
    module.OnGetRecordset(&rs);
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(asked, 1) << "the user-interface thread still asks";
    module.OnHostExit();
}

TEST(DbModule, NothingIsLentAfterExit)
{
    CTestDatabase db(QStringLiteral("mysql_module_exit"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    sent.clear();
    CDbModule module(&FakeSend);
    uint8_t init = 1;
    module.OnHostInit(&init);
    IDbRecordset *rs = nullptr;
    module.OnGetRecordset(&rs);
    ASSERT_NE(rs, nullptr) << "the application account logs in with its configured password";
    rs->Release();
    module.OnHostExit();
    rs = reinterpret_cast<IDbRecordset *>(1);
    module.OnGetRecordset(&rs);
    EXPECT_EQ(rs, nullptr);
}

// A cancelled connection form gives up the action that asked: its further
// borrows fail without the form, and the user gets a notice; once the event
// loop has finished that action, the next borrow asks again and connects.
TEST(DbModule, CancelledFormRefusesThatActionOnly)
{
    CTestDatabase db(QStringLiteral("mysql_cancel"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    TestConfigFile config("<Root><DBConnect><serverIP>127.0.0.1</serverIP><port>1</port></DBConnect></Root>");
    sent.clear();
    CDbModule module(&FakeSend);
    int asked = 0;
    bool cancel = true;
    module.SetConnectionDialog([&](DbSettings &settings) {
        ++asked;
        if (cancel)
            return false;
        settings.socketPath = CTestDatabase::FixtureSocket();
        settings.userName = CTestDatabase::AdminUser();
        settings.dbName = db.Name();
        return true;
    });
    uint8_t init = 1;
    module.OnHostInit(&init);

    IDbRecordset *rs = reinterpret_cast<IDbRecordset *>(1);
    module.OnGetRecordset(&rs);
    EXPECT_EQ(rs, nullptr);
    module.OnGetRecordset(&rs);
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(asked, 1) << "one action, one form";
    QCoreApplication::processEvents();
    EXPECT_TRUE(WasSent(PM_UI_NOTIFY_STICKY)) << "the user is told nothing was done";

    cancel = false;
    module.OnGetRecordset(&rs);
    EXPECT_EQ(asked, 2) << "the next action asks again";
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Query("SELECT 1 AS one"), 1);
    rs->Release();
    module.OnHostExit();
}
