// The shared fixture of the register tests.
#include "registerfixture.h"

#include "messagebox.h"

#include <unistd.h>

// The process id keeps parallel runs apart, and the cut keeps the name within MySQL's 64
// characters: 7 for the prefix, up to 40 of the test name, 1 underscore and the id.
RegisterTest::RegisterTest()
    : db(QStringLiteral("q8_reg_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

void RegisterTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return answer;
    });
}

void RegisterTest::Start(bool withModule)
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    if (withModule) {
        wendric = bus.Load(CTestBus::ModulePath("Wendric"));
        ASSERT_TRUE(wendric) << bus.LastError().toStdString();
    }
    fakes.staffNames[QStringLiteral("u1")] = QStringLiteral("张护士");
    fakes.Install(bus);
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *Arg<QString>(b) = QStringLiteral("u1"); });
    bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
        // Hands out pointers into the list; a std::list keeps its elements in place when it grows.
        for (TERM_ITEM &term : terms)
            if (term.classId == a)
                Arg<TERM_LIST>(b)->push_back(&term);
    });
    // The handlers above must be in place first, as modules may send during start-up.
    bus.RunHostInit();
    // A failed ASSERT returns earlier, and TearDown then leaves the bus alone.
    started = true;
}

void RegisterTest::TearDown()
{
    // The answerer captures this fixture, so it must not outlive it.
    SetMessageBoxAnswerer({});
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

int RegisterTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}
