// The pool is opened only once the database is there.
#include "poolfixture.h"

PoolFixture::PoolFixture(const char *name)
    : db(QString::fromLatin1(name))
    , pool(store)
{
}

void PoolFixture::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    // The pool was built on a store that held no settings yet, so they have to be in place before
    // the next line marks it as initialised and tests borrow from it.
    store.Set(Settings());
    pool.SetInitialised();
}

DbSettings PoolFixture::Settings() const
{
    DbSettings settings;
    settings.serverIP = QStringLiteral("127.0.0.1");
    settings.socketPath = CTestDatabase::FixtureSocket();
    settings.userName = CTestDatabase::AdminUser();
    settings.password.clear();
    settings.dbName = db.Name();
    settings.port = 0;
    return settings;
}
