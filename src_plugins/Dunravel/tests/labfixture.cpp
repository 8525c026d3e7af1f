// The shared fixture of the lab-order tests.
#include "labfixture.h"

#include "labcatalogue.h"
#include "labschema.h"

#include "logintransaction.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "settingspage.h"

#include <unistd.h>

// Gives the lab tests their surroundings: a database named after the test and the process id, so
// that processes running side by side do not share one, and a bus on which the host, the directory
// and the log are answered from members of the fixture. SetUp prepares the database and the
// message boxes, Start loads the modules and installs the answers before the host start-up runs,
// and TearDown takes it down again. The handlers read the members when a message arrives, so a
// test can change headOffice, selfMode or the domains between two messages.
LabTest::LabTest()
    : db(QStringLiteral("q8_lab_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

void LabTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    // The lambda reads answer at the moment a box comes up, so a test picks the button by setting
    // the member before the action.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return answer;
    });
}

// A failed ASSERT here returns with started still false, and TearDown then skips the bus exit.
void LabTest::Start(bool withModule)
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    if (withModule) {
        dunravel = bus.Load(CTestBus::ModulePath("Dunravel"));
        ASSERT_TRUE(dunravel) << bus.LastError().toStdString();
    }
    fakes.Install(bus);
    bus.AddHandler(PM_SETTING_ADD_PAGE, [this](intptr_t a, intptr_t) { settingPages.emplace_back(BusArgA<PM_SETTING_ADD_PAGE>(a)); });
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("u1"); });
    bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) { *BusArgB<PM_ORG_GET_DOMAINS>(b) = &domains; });
    // An id that matches no item leaves the caller's string as it was.
    bus.AddHandler(PM_ORG_GET_NAME, [this](intptr_t a, intptr_t b) {
        for (const DOMAIN_ITEM &item : domainItems)
            if (item.id == QString::fromUtf8(BusArgA<PM_ORG_GET_NAME>(a)))
                *BusArgB<PM_ORG_GET_NAME>(b) = item.name;
    });
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
        LOG_RECORD *log = BusArgA<PM_LOG_WRITE>(a);
        // A line with a token is kept only if LogLineInTransaction accepts it; one with token 0 is
        // kept without that check.
        if (log->token != 0 && !LogLineInTransaction(log))
            return;
        logs << QStringLiteral("%1 %2 %3 %4 %5").arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->obj),
                                                     QString::fromUtf8(log->objId)).arg(log->token).arg(QString::fromUtf8(log->note));
    });
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_HOST_IS_HEAD_OFFICE>(b) = headOffice; });
    bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = headOffice; });
    bus.AddHandler(PM_HOST_GET_SELFMODE, [this](intptr_t, intptr_t b) { *BusArgB<PM_HOST_GET_SELFMODE>(b) = selfMode; });
    LabCatalogue::SetBus(&CTestBus::BusSend);
    LoadMoreModules();
    // The handlers must be in place by now, because modules register their pages, tables and
    // rights during this call.
    bus.RunHostInit();
    started = true;
}

void LabTest::TearDown()
{
    SetMessageBoxAnswerer({});
    // The catalogue is static and outlives the fixture, so without this the next test would start
    // with rows and a bus sender of this one.
    LabCatalogue::Clear();
    LabCatalogue::SetBus(nullptr);
    settingPages.clear();
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

// The version goes out by address and is raised in place, so a table no module answers for comes
// back with the number passed in.
int LabTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

// Runs the schema steps directly and not over the bus, so it also works after Start(false). Start
// must have come first, since the lease asks the bus for its recordset.
void LabTest::CreateTables()
{
    ASSERT_TRUE(db.Exec("CREATE TABLE IF NOT EXISTS term (id char(32) NOT NULL PRIMARY KEY, code int, name char(255) default '',"
                        "spell char(20) default '', class int)"));
    // The patients orders are saved for: a save reads his row first.
    ASSERT_TRUE(db.Exec("CREATE TABLE IF NOT EXISTS patient (id char(32) NOT NULL PRIMARY KEY, name char(20) default '', "
                        "deleting tinyint NOT NULL default 0)"));
    ASSERT_TRUE(db.Exec("INSERT IGNORE INTO patient (id) VALUES ('p1'),('p2'),('pat1'),('pat2'),('pat9')"));
    // The staff orders name: a save reads each one's row first.
    ASSERT_TRUE(db.AddSavedWorkers({"d1", "d2", "s1", "u1", "u2", "u9"})) << db.LastError().toStdString();
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs);
    for (const char *table : {"task", "task_work", "task_term"})
        ASSERT_EQ(LabSchema::Upgrade(rs.Get(), table, 0), LabSchema::RegisteredVersion(table)) << table;
}

void LabTest::AddLab(const QString &id, const QString &name, bool hidden)
{
    // domains holds pointers into domainItems; a std::list keeps its elements in place when more
    // are added, which a vector would not.
    domainItems.push_back({id, QString(), name, 1 << 16, hidden ? 1 : 0, QString()});
    domains.push_back(&domainItems.back());
}

void LabTest::AddCatalogue()
{
    ASSERT_TRUE(db.Exec("INSERT INTO task_term(id,code,class,name,parent,domain,bShow,price) VALUES"
                        "('t1',1,0,'烤瓷冠','','',1,0),('p1',2,1,'全瓷冠','t1','',1,300),"
                        "('p2',3,1,'贴面','t1','',1,100),('t2',4,0,'全瓷','','',1,0)"));
}
