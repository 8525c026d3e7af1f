// The shared fixture of the directory tests.
#include "directoryfixture.h"

#include "tablerecord.h"

#include <unistd.h>

// The running test's name in lower case plus the process id make up the database name, so parallel
// test processes do not collide. current_test_info() is null outside a running test, so the
// fixture can be built only by gtest itself.
DirectoryTest::DirectoryTest()
    : db(QStringLiteral("q8_dir_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower())
             .arg(getpid()))
{
}

void DirectoryTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
}

void DirectoryTest::Start()
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Corvalle"))) << bus.LastError().toStdString();
    // Added before RunHostInit, because the modules register their tables during start-up and a
    // later handler would miss them.
    bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
    // Looked up at the time of the call, so a test may fill params after Start; an absent key
    // answers an empty string.
    bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
        *BusArgB<PM_SETTING_GET>(b) = params.value(QString::fromUtf8(BusArgA<PM_SETTING_GET>(a)));
    });
    bus.RunHostInit();
    started = true;
}

void DirectoryTest::TearDown()
{
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc;
    }
    // gtest runs TearDown even after a fatal failure in SetUp, so the flag tells whether start-up
    // was reached.
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

int DirectoryTest::Upgrade(const char *table, int version)
{
    // The version travels by address and is overwritten in place; a table nobody upgrades, such as
    // "term" at 2, comes back unchanged.
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

void DirectoryTest::UpgradeBoth()
{
    ASSERT_EQ(Upgrade("domain", 0), 4);
    ASSERT_EQ(Upgrade("plant", 0), 8);
}

QStringList DirectoryTest::DomainRows()
{
    QStringList rows;
    for (const QStringList &row : db.Rows("select id,parent,name,class,attribute,code from domain order by id"))
        rows << row.join(QLatin1Char('|'));
    return rows;
}

QString DirectoryTest::Name(const char *id)
{
    // A start value no lookup should give, so an answered empty name differs from no answer.
    QString name = QStringLiteral("stale");
    BusSend<PM_ORG_GET_NAME>(&CTestBus::BusSend, id, &name);
    return name;
}

int32_t DirectoryTest::Class(const char *id)
{
    int32_t packed = -1;
    BusSend<PM_ORG_GET_CLASS>(&CTestBus::BusSend, id, &packed);
    return packed;
}

QString DirectoryTest::Path(const char *id)
{
    QString path = QStringLiteral("stale");
    BusSend<PM_ORG_GET_PATH>(&CTestBus::BusSend, id, &path);
    return path;
}

int DirectoryTest::Within(const char *id, const char *ancestorId)
{
    const DOMAIN_PAIR pair{id, ancestorId};
    uint8_t within = 7;
    BusSend<PM_ORG_IS_WITHIN>(&CTestBus::BusSend, &pair, &within);
    return within;
}
