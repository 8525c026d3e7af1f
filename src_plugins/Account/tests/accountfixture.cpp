// The shared fixture of the salary module's tests.
#include "accountfixture.h"

#include "salaryitems.h"

#include "messagebox.h"

#include <unistd.h>

// The database name joins the test's name, in lower case and cut to 40 characters, with the
// process id, so parallel runs do not meet. The cut keeps it within MySQL's limit of 64.
AccountTest::AccountTest()
    : db(QStringLiteral("q8_acc_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

void AccountTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    // No test waits at a message box: its text is collected in boxes, and answer is read when the
    // box comes up, so a test may change it midway.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return answer;
    });
}

void AccountTest::Start(bool withModule)
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    if (withModule) {
        account = bus.Load(CTestBus::ModulePath("Account"));
        ASSERT_TRUE(account) << bus.LastError().toStdString();
    }
    fakes.heldRights = {810, 813};
    fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
    fakes.Install(bus);
    bus.RunHostInit();
    // Set only once the start-up ran, so TearDown does not call Exit after a load that failed.
    started = true;
    // Without the module no CAccountModule constructor sets the bus, so the cache used by the test
    // gets it here.
    SalaryItems::SetBus(Bus());
    if (withModule) {
        EXPECT_EQ(Upgrade("account_cash", 0), 8);
        EXPECT_EQ(Upgrade("salary", 0), 9);
        EXPECT_EQ(Upgrade("salaryinit", 0), 9);
        EXPECT_EQ(Upgrade("salarystan", 0), 6);
    }
}

void AccountTest::TearDown()
{
    SalaryItems::Free();
    // The answerer captures this fixture and must not outlive it.
    SetMessageBoxAnswerer({});
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

// The handler writes through the address of the local copy; when nobody answers, the version
// passed in comes back unchanged.
int AccountTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}
