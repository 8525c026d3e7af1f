// The shared fixture of the message module's tests.
#include "smsfixture.h"

#include "sqlquote.h"
#include "tablerecord.h"

#include <QHash>

#include <unistd.h>

// Gives each message test its own database and a bus with the MySQL and SMS modules loaded. SetUp
// readies the database, loads the modules, adds the handlers, runs the host initialisation and
// then brings both tables to version 4; TearDown frees the collected descriptors before the bus
// exits. The row helpers write straight to the database, past the module's own checks.
SmsTest::SmsTest()
    : db(DatabaseName())
{
}

// A database name holds at most 64 characters; long test names are cut and told apart by a hash.
QString SmsTest::DatabaseName()
{
    const QString test = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
    // Longest case: 7 for the prefix, 32 for the name, up to 13 for a 64-bit hash in base 36, two
    // underscores and a 7-digit process id make 61 characters.
    return QStringLiteral("q8_sms_%1_%2_%3").arg(test.left(32)).arg(qHash(test), 0, 36).arg(getpid());
}

void SmsTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("SMS"))) << bus.LastError().toStdString();
    fakes.heldRights = {680};
    fakes.Install(bus, CTestFakes::Rights | CTestFakes::NetSend);
    bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
    // Looked up at the time of the call, so a test may change params midway; a parameter not set
    // there reads as empty.
    bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
        *BusArgB<PM_SETTING_GET>(b) = params.value(QString::fromUtf8(BusArgA<PM_SETTING_GET>(a)));
    });
    bus.AddHandler(PM_HOST_NOW, [this](intptr_t a, intptr_t) { *BusArgA<PM_HOST_NOW>(a) = now; });
    bus.RunHostInit();
    // TearDown runs even after a failed SetUp; the flag keeps it from calling Exit on a bus that
    // never got through its initialisation.
    started = true;
    ASSERT_EQ(Upgrade("notemsg", 0), 4);
    ASSERT_EQ(Upgrade("sms_template", 0), 4);
}

void SmsTest::TearDown()
{
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc;
    }
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

int SmsTest::Upgrade(const char *table, int version)
{
    // The handler writes the version reached into this local copy, whose address it is given.
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

QStringList SmsTest::OutboxRows()
{
    QStringList rows;
    for (const QStringList &row : db.Rows("select Text,Number,Date,Box,Reason,sendTime from notemsg order by Number,Text"))
        rows << row.join(QLatin1Char('|'));
    return rows;
}

void SmsTest::QueueRow(const QString &id, const QString &text, const QString &number, const QString &date)
{
    // A failed assertion leaves only this helper: the test is marked failed, but its body goes on.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into notemsg(ID,Text,Number,Box,Date) values(%1,%2,%3,'Send',%4)")
                            .arg(SqlQuote(id), SqlQuote(text), SqlQuote(number), SqlQuote(date))));
}

void SmsTest::InsertTask(const QString &id, int kind, const QString &time, bool active, const QString &lasttime)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into sms_template(id,name,text,active,type,time,lasttime) "
                                       "values(%1,'task','hello',%2,%3,%4,%5)")
                            .arg(SqlQuote(id))
                            .arg(active ? 1 : 0)
                            .arg(kind)
                            .arg(SqlQuote(time), SqlQuote(lasttime))));
}
