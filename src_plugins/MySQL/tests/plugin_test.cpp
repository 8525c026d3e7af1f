// The built module loaded as the host loads it, connected over TCP with
// settings read from Config.xml (scrambled password included).
#include "bus.h"
#include "dbsettings.h"
#include "localdb.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QMap>

#include <dlfcn.h>

namespace {

std::vector<int> registered;
QMap<int, PFN_BUS_HANDLER> handlers;

void FakeRegister(int id, MODULE_HANDLE, PFN_BUS_HANDLER handler)
{
    registered.push_back(id);
    handlers[id] = handler;
}

void FakeSend(int, intptr_t, intptr_t) {}

} // namespace

TEST(DbPlugin, LoadedModuleLendsUtf8mb4Connections)
{
    TestDatabase db("plugin");
    DbSettings settings;
    settings.dbName = db.Name();
    settings.userName = db.Name();
    settings.password = "p'w\\x";
    settings.port = FixturePort();
    ASSERT_TRUE(EnsureLocalDbAccount(settings, FixtureSocket()));
    TestConfigFile config;
    SaveDbConnect(settings);
    ASSERT_FALSE(config.Content().contains("p'w"));

    TraceCapture trace;
    void *library = dlopen(Q8_BIN_DIR "/plugin/MySQL.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<PFN_PLUGIN_INTERFACE>(dlsym(library, Q8_PLUGIN_INTERFACE_NAME));
    ASSERT_NE(entry, nullptr);
    registered.clear();
    entry(&FakeRegister, &FakeSend);
    EXPECT_EQ(registered, (std::vector<int>{PM_HOST_INIT, PM_HOST_EXIT, PM_DB_GET_RECORDSET,
                                            PM_DB_GET_SERVER_ADDRESS, PM_DB_NEW_ID, PM_HOST_START}));
    EXPECT_TRUE(trace.Has("MYSQL.DLL Initializing!"));

    uint8_t proceed = 1;
    handlers[PM_HOST_INIT](0, reinterpret_cast<intptr_t>(&proceed));
    EXPECT_EQ(proceed, 1);

    IDbRecordset *rs = nullptr;
    handlers[PM_DB_GET_RECORDSET](0, reinterpret_cast<intptr_t>(&rs));
    ASSERT_NE(rs, nullptr) << trace.Lines().join("").toStdString();
    ASSERT_EQ(rs->Query("SELECT @@session.sql_mode AS m, @@character_set_connection AS c, DATABASE() AS d"), 1);
    EXPECT_STREQ(rs->GetField("m"), "NO_ENGINE_SUBSTITUTION");
    EXPECT_STREQ(rs->GetField("c"), "utf8mb4");
    EXPECT_EQ(QString::fromUtf8(rs->GetField("d")), db.Name());
    rs->Release();
    handlers[PM_DB_GET_RECORDSET](0, 0);   // no out pointer: nothing happens

    QString address;
    handlers[PM_DB_GET_SERVER_ADDRESS](reinterpret_cast<intptr_t>(&address), 0);
    EXPECT_EQ(address, "127.0.0.1");
    QString id;
    handlers[PM_DB_NEW_ID](0, reinterpret_cast<intptr_t>(&id));
    EXPECT_EQ(id.size(), 32);

    handlers[PM_HOST_EXIT](0, 0);
    dlclose(library);
    EXPECT_TRUE(trace.Has("MYSQL.DLL Terminating!"));
    EXPECT_FALSE(trace.Lines().join("").contains("p'w"));
    for (const char *host : {"localhost", "%"})
        db.Exec(QString("DROP USER IF EXISTS '%1'@'%2'").arg(db.Name(), host));
}
