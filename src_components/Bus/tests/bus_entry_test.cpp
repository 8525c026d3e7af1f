// The typed bus entry: which members may serve a message (decided by the
// compiler) and that the generated handler hands each its arguments.
#include "busentry.h"

#include <gtest/gtest.h>

namespace {

struct CFakeModule {
    void OnInit(uint8_t *proceed) { *proceed = 0; }
    void OnCommand(int command, MODULE_HANDLE owner) { lastCommand = command, lastOwner = owner; }
    void OnNet(const NET_RECORD *record, bool ownEcho) { lastRecord = record, lastEcho = ownEcho; }
    void OnDeleting(const char *patient) { lastText = patient; }
    void OnLogin() { ++logins; }
    void OnGetName(const char *id, QString *name) { *name = QString::fromUtf8(id); }
    void OnReadOnlyTask(const SMS_TASK *) {}
    // wrong types for the rows they are tried against below
    void TakesQString(const QString &) {}
    void TakesWrongOut(const char *, int32_t *) {}
    void TakesOneText(const char *) {}
    void TakesMutableRecord(NET_RECORD *, bool) {}
    int ReturnsValue() { return 0; }

    int lastCommand = 0;
    MODULE_HANDLE lastOwner = nullptr;
    const NET_RECORD *lastRecord = nullptr;
    bool lastEcho = false;
    const char *lastText = nullptr;
    int logins = 0;
};

QString freeSeen;
void FreeHandler(const char *title, const char *text) { freeSeen = QString::fromUtf8(title) + text; }

} // namespace

// Forms that serve: both, only a, only b, none, a free function, an integer
// or bool taken for intptr_t, const added to a pointee.
static_assert(IsBusHandlerFor<PM_HOST_INIT, &CFakeModule::OnInit>);
static_assert(IsBusHandlerFor<PM_HOST_COMMAND, &CFakeModule::OnCommand>);
static_assert(IsBusHandlerFor<PM_NET_RECEIVED, &CFakeModule::OnNet>);
static_assert(IsBusHandlerFor<PM_PATIENT_DELETING, &CFakeModule::OnDeleting>);
static_assert(IsBusHandlerFor<PM_USER_LOGIN, &CFakeModule::OnLogin>);
static_assert(IsBusHandlerFor<PM_STAFF_GET_NAME, &CFakeModule::OnGetName>);
static_assert(IsBusHandlerFor<PM_SMS_RUN_TASK, &CFakeModule::OnReadOnlyTask>);
static_assert(IsBusHandlerFor<PM_UI_NOTIFY, &FreeHandler>);

// Refused: a type the row does not state, a wrong out pointer, a member of a
// message with no argument of its type, one argument where a and b are of
// one type, const taken away, a member that returns a value.
static_assert(!IsBusHandlerFor<PM_PATIENT_DELETING, &CFakeModule::TakesQString>);
static_assert(!IsBusHandlerFor<PM_STAFF_GET_NAME, &CFakeModule::TakesWrongOut>);
static_assert(!IsBusHandlerFor<PM_HOST_INIT, &CFakeModule::OnDeleting>);
static_assert(!IsBusHandlerFor<PM_UI_NOTIFY, &CFakeModule::TakesOneText>);
static_assert(!IsBusHandlerFor<PM_NET_RECEIVED, &CFakeModule::TakesMutableRecord>);
static_assert(!IsBusHandlerFor<PM_USER_LOGIN, &CFakeModule::ReturnsValue>);
static_assert(!IsBusHandlerFor<PM_STAFF_GET_NAME, &CFakeModule::OnNet>);

TEST(BusEntry, GeneratedHandlersPassTheRowsArguments)
{
    CFakeModule fake;
    BusObject<CFakeModule>::Bind(&fake);
    const NET_RECORD record{};
    uint8_t proceed = 1;
    QString name;
    int dummy = 0;

    BusTrampoline<PM_HOST_INIT, &CFakeModule::OnInit>(7, reinterpret_cast<intptr_t>(&proceed));
    BusTrampoline<PM_HOST_COMMAND, &CFakeModule::OnCommand>(3, reinterpret_cast<intptr_t>(&dummy));
    BusTrampoline<PM_NET_RECEIVED, &CFakeModule::OnNet>(reinterpret_cast<intptr_t>(&record), 2);
    BusTrampoline<PM_PATIENT_DELETING, &CFakeModule::OnDeleting>(reinterpret_cast<intptr_t>("p1"), 9);
    BusTrampoline<PM_USER_LOGIN, &CFakeModule::OnLogin>(1, 2);
    BusTrampoline<PM_STAFF_GET_NAME, &CFakeModule::OnGetName>(reinterpret_cast<intptr_t>("w9"),
                                                               reinterpret_cast<intptr_t>(&name));
    BusTrampoline<PM_UI_NOTIFY, &FreeHandler>(reinterpret_cast<intptr_t>("t"), reinterpret_cast<intptr_t>("x"));

    EXPECT_EQ(proceed, 0);
    EXPECT_EQ(fake.lastCommand, 3);
    EXPECT_EQ(fake.lastOwner, &dummy);
    EXPECT_EQ(fake.lastRecord, &record);
    EXPECT_TRUE(fake.lastEcho);
    EXPECT_STREQ(fake.lastText, "p1");
    EXPECT_EQ(fake.logins, 1);
    EXPECT_EQ(name, "w9");
    EXPECT_EQ(freeSeen, "tx");
}

TEST(BusEntry, RegistersTheRowsInTheirOrder)
{
    static std::vector<std::pair<int, PFN_BUS_HANDLER>> seen;
    const BusRoute routes[] = {
        BusOn<PM_USER_LOGIN, &CFakeModule::OnLogin>(),
        BusOn<PM_HOST_INIT, &CFakeModule::OnInit>(),
        BusOn<PM_UI_NOTIFY, &FreeHandler>(),
    };
    BusRegisterAll([](int id, MODULE_HANDLE, PFN_BUS_HANDLER handler) { seen.emplace_back(id, handler); },
                   nullptr, routes);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, PM_USER_LOGIN);
    EXPECT_EQ(seen[1].first, PM_HOST_INIT);
    EXPECT_EQ(seen[2].first, PM_UI_NOTIFY);
    EXPECT_EQ(seen[1].second, (&BusTrampoline<PM_HOST_INIT, &CFakeModule::OnInit>));
}

namespace {
struct CFakeServed {
    CFakeServed(PFN_BUS_SEND send, MODULE_HANDLE) : busSend(send) {}
    void OnLogin() { ++logins; }
    PFN_BUS_SEND busSend;
    int logins = 0;
};
} // namespace

TEST(BusEntry, ServeMakesTheModuleOnceAndItsHandlersReachIt)
{
    static PFN_BUS_HANDLER registered = nullptr;
    const auto busRegister = [](int, MODULE_HANDLE, PFN_BUS_HANDLER handler) { registered = handler; };
    const auto busSend = [](int, intptr_t, intptr_t) {};
    const BusRoute routes[] = {BusOn<PM_USER_LOGIN, &CFakeServed::OnLogin>()};
    std::unique_ptr<CFakeServed> module;

    BusServe(module, busRegister, busSend, routes);
    CFakeServed *first = module.get();
    BusServe(module, busRegister, busSend, routes);   // a second call keeps the object
    ASSERT_EQ(module.get(), first);
    ASSERT_NE(module->busSend, nullptr);
    registered(0, 0);
    EXPECT_EQ(module->logins, 1);
}
