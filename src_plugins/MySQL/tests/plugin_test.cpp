// The built module loaded as the host loads it, connected over TCP with
// settings read from Config.xml (scrambled password included).
#include "dbsettings.h"
#include "localdb.h"
#include "testconfigfile.h"

#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"

#include "configxml.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

TEST(DbPlugin, LoadedModuleLendsUtf8mb4Connections)
{
    CTestDatabase db(QStringLiteral("mysql_plugin"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    DbSettings settings;
    settings.dbName = db.Name();
    settings.userName = db.Name();
    settings.password = "p'w\\x";
    settings.port = CTestDatabase::FixturePort();
    ASSERT_TRUE(EnsureLocalDbAccount(settings, CTestDatabase::FixtureSocket()));
    TestConfigFile config;
    SaveDbConnect(settings);
    ASSERT_FALSE(config.Content().contains("p'w"));

    CTestCapture trace;
    CTestBus &bus = CTestBus::Instance();
    MODULE_HANDLE module = bus.Load(CTestBus::ModulePath("MySQL"));
    ASSERT_NE(module, nullptr) << bus.LastError().toStdString();
    EXPECT_EQ(bus.Registrations(module), (std::vector<int>{PM_HOST_INIT, PM_HOST_EXIT, PM_DB_GET_RECORDSET,
                                                           PM_DB_GET_SERVER_ADDRESS, PM_DB_NEW_ID, PM_HOST_START,
                                                           PM_DB_GET_NAMED_RECORDSET, PM_DB_TAKE_REFUSED_COLUMN}));
    EXPECT_TRUE(trace.HasLine("MYSQL.DLL Initializing!"));

    bus.RunHostInit();
    EXPECT_TRUE(bus.IsLoaded(module)) << "the module lets the host go on";

    IDbRecordset *rs = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&rs));
    ASSERT_NE(rs, nullptr) << trace.Lines().join("\n").toStdString();
    ASSERT_EQ(rs->Query("SELECT @@session.sql_mode AS m, @@character_set_connection AS c, DATABASE() AS d"), 1);
    EXPECT_STREQ(rs->GetField("m"), "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION");
    EXPECT_STREQ(rs->GetField("c"), "utf8mb4");
    EXPECT_EQ(QString::fromUtf8(rs->GetField("d")), db.Name());
    // A value that does not fit is told by its column, once; other failures by none.
    ASSERT_TRUE(rs->Execute("CREATE TABLE fit(id int PRIMARY KEY, name char(3), n tinyint)"));
    ASSERT_TRUE(rs->Execute("INSERT INTO fit VALUES(1,'abc',0)"));
    QString refused;
    const struct {
        const char *statement;
        const char *column;
    } refusals[] = {{"INSERT INTO fit VALUES(2,'abcd',0)", "name"}, {"UPDATE fit SET n=300", "n"},
                    {"INSERT INTO nowhere VALUES(1)", ""}};
    for (const auto &r : refusals) {
        EXPECT_FALSE(rs->Execute(r.statement));
        bus.Send(PM_DB_TAKE_REFUSED_COLUMN, 0, reinterpret_cast<intptr_t>(&refused));
        EXPECT_EQ(refused, QString::fromUtf8(r.column)) << r.statement;
    }
    EXPECT_FALSE(rs->Execute("UPDATE fit SET name='abcd'"));
    bus.Send(PM_DB_TAKE_REFUSED_COLUMN, 0, reinterpret_cast<intptr_t>(&refused));
    bus.Send(PM_DB_TAKE_REFUSED_COLUMN, 0, reinterpret_cast<intptr_t>(&refused));
    EXPECT_EQ(refused, QString()) << "taken once";
    rs->Release();
    bus.Send(PM_DB_GET_RECORDSET, 0, 0);   // no out pointer: nothing happens

    QString address;
    bus.Send(PM_DB_GET_SERVER_ADDRESS, reinterpret_cast<intptr_t>(&address), 0);
    EXPECT_EQ(address, "127.0.0.1");
    QString id;
    bus.Send(PM_DB_NEW_ID, 0, reinterpret_cast<intptr_t>(&id));
    EXPECT_EQ(id.size(), 32);

    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    EXPECT_TRUE(trace.HasLine("MYSQL.DLL Terminating!"));
    EXPECT_FALSE(trace.Lines().join("").contains("p'w"));
    for (const char *host : {"localhost", "127.0.0.1"})
        EXPECT_TRUE(db.Exec(QString("DROP USER IF EXISTS '%1'@'%2'").arg(db.Name(), host))) << db.LastError().toStdString();
}

// A named connection lends the database of its own Config.xml group, in a
// pool of its own; a name without a group, or not a plain group path, lends
// nothing, and the workstation's own pool is untouched.
TEST(DbPlugin, NamedConnectionLendsItsOwnDatabase)
{
    CTestDatabase own(QStringLiteral("mysql_named_own"));
    CTestDatabase other(QStringLiteral("mysql_named_other"));
    ASSERT_TRUE(own.IsReady()) << own.LastError().toStdString();
    ASSERT_TRUE(other.IsReady()) << other.LastError().toStdString();
    ASSERT_TRUE(own.UseForDatabaseModule());
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Ralliste/HeadOffice"), other.ConnectionValues()));
    CTestBus &bus = CTestBus::Instance();
    ASSERT_NE(bus.Load(CTestBus::ModulePath("MySQL")), nullptr) << bus.LastError().toStdString();
    bus.RunHostInit();
    const struct {
        const char *name;
        QString database;   // empty: nothing lent
    } cases[] = {
        {"Ralliste/HeadOffice", other.Name()},
        {"Ralliste/Nowhere", QString()},
        {"../DBConnect", QString()},
        {"DBConnect", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IDbRecordset *rs = reinterpret_cast<IDbRecordset *>(1);
        bus.Send(PM_DB_GET_NAMED_RECORDSET, reinterpret_cast<intptr_t>(c.name), reinterpret_cast<intptr_t>(&rs));
        if (c.database.isEmpty()) {
            EXPECT_EQ(rs, nullptr);
            continue;
        }
        ASSERT_NE(rs, nullptr);
        ASSERT_EQ(rs->Query("SELECT DATABASE() AS d, @@session.sql_mode AS m"), 1);
        EXPECT_EQ(QString::fromUtf8(rs->GetField("d")), c.database);
        EXPECT_STREQ(rs->GetField("m"), "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION");
        rs->Release();
    }
    IDbRecordset *rs = nullptr;
    bus.Send(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&rs));
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->Query("SELECT DATABASE() AS d"), 1);
    EXPECT_EQ(QString::fromUtf8(rs->GetField("d")), own.Name());
    rs->Release();
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

// The database went away while a worker (a refresh pass, a maintenance run)
// still borrows, and at exit the user-interface thread waits for that
// worker: the worker's borrow fails instead of waiting for a dialog, so the
// exit ends at once.
TEST(DbPlugin, ExitDoesNotHangOnAWorkerThatCannotConnect)
{
    TestConfigFile config("<Root><DBConnect><serverIP>127.0.0.1</serverIP><port>1</port></DBConnect></Root>");
    CTestBus &bus = CTestBus::Instance();
    std::atomic<bool> exiting{false};
    std::atomic<bool> borrowed{true};
    std::thread worker([&] {
        while (!exiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        IDbRecordset *rs = nullptr;
        CTestBus::BusSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&rs));
        borrowed = rs != nullptr;
    });
    // Waits for the worker before the database module hears of the exit.
    bus.AddHandler(PM_HOST_EXIT, [&](intptr_t, intptr_t) {
        exiting = true;
        worker.join();
    });
    EXPECT_NE(bus.Load(CTestBus::ModulePath("MySQL")), nullptr) << bus.LastError().toStdString();
    bus.RunHostInit();

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(borrowed);
}
