// What the module announces: its rights and table at start-up, and its
// menu-bar button at login, which depends on the user's rights.
#include "logmodule.h"
#include "tablerecord.h"
#include "testbus.h"
#include "testfakes.h"

#include "messagebox.h"

#include <QGuiApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// QPixmap needs a QGuiApplication, and the button carries one. An application that already exists
// is kept; the one made here is never deleted and serves the later tests too.
void EnsureGuiApplication()
{
    // Qt keeps references to argc and argv for the life of the application, so these must outlive
    // the function.
    static int argc = 1;
    static char name[] = "LogTest";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
}

// A copy of a RIGHT_ITEM with its own strings, so it can be compared by value after the sender's
// item is gone.
struct Right {
    int id;
    std::string name;
    int group;
    std::string groupName;
    bool operator==(const Right &) const = default;
};

// The bus is one instance shared by the tests, so each leaves it through Exit, also when an
// assertion ended the test early.
class LogStartupTest : public ::testing::Test {
protected:
    void TearDown() override { CTestBus::Instance().Exit(); }
    // A made-up handle; the tests only pass it on and compare it.
    MODULE_HANDLE self = reinterpret_cast<MODULE_HANDLE>(0x1234);
};

TEST_F(LogStartupTest, HostInitRegistersRightsAndTable)
{
    CTestBus &bus = CTestBus::Instance();
    std::vector<Right> rights;
    // Collected in the order sent, so the comparison below also fixes that 1201 is registered
    // before 1202.
    bus.AddHandler(PM_RIGHT_REGISTER, [&](intptr_t a, intptr_t) {
        const auto *item = reinterpret_cast<const RIGHT_ITEM *>(a);
        rights.push_back({item->id, item->name, item->group, item->groupName});
    });
    std::unique_ptr<TABLE_DESC> desc;
    // The receiver owns the descriptor, and the handler takes it over here.
    bus.AddHandler(PM_TABLE_REGISTER, [&](intptr_t a, intptr_t) { desc.reset(reinterpret_cast<TABLE_DESC *>(a)); });

    CLogModule module(&CTestBus::BusSend, self);
    module.OnHostInit();

    EXPECT_EQ(rights, (std::vector<Right>{{1201, "查看操作日志", 12, "操作日志"}, {1202, "清空操作日志", 12, "操作日志"}}));
    ASSERT_TRUE(desc);
    // The prototype record is owned separately from its descriptor and needs an owner of its own.
    std::unique_ptr<CTableRecord> prototype(desc->record);
    ASSERT_TRUE(prototype);
    EXPECT_EQ(prototype->GetTableName(), "operlog");
    // A prototype has no connection; it only tells the table's name and fields.
    EXPECT_EQ(prototype->m_pRecordset, nullptr);
    // One step above the five steps of old: the one that adds domain.
    EXPECT_EQ(desc->version, 9);
    EXPECT_STREQ(desc->caption, "操作日志");
    EXPECT_EQ(desc->flags, 1);
    EXPECT_STREQ(desc->dateColumn, "date");
    EXPECT_EQ(desc->dateFormat, 2);
    EXPECT_EQ(desc->detailRecord, nullptr);
    EXPECT_STREQ(desc->patientColumn, "");
    // Joined by "or", the three codes give 0 only when each of them is 0.
    EXPECT_EQ(desc->addCode | desc->changeCode | desc->deleteCode, 0);
    EXPECT_EQ(desc->syncMode, 1);
}

// The cases differ only in the rights held. With none held the button appears; with right 1 held
// it appears only together with 1201, and 1202 does not replace it.
TEST_F(LogStartupTest, LoginAddsTheButtonWhenTheRoleMayUseIt)
{
    EnsureGuiApplication();
    const struct {
        const char *name;
        QSet<int> held;
        bool button;
    } cases[] = {
        {"every entry shown", {}, true},
        {"only permitted entries, log permitted", {1, 1201}, true},
        {"only permitted entries, log not permitted", {1, 1202}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CTestBus &bus = CTestBus::Instance();
        CTestFakes fakes;
        fakes.heldRights = c.held;
        fakes.Install(bus, CTestFakes::Rights);
        int added = 0;
        // The handler plays the window that receives the button, including its duty to delete the
        // bitmap.
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t b) {
            ++added;
            const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
            EXPECT_EQ(b, 1);
            EXPECT_STREQ(item->text, "操作日志");
            EXPECT_STREQ(item->tooltip, "查看操作日志");
            EXPECT_EQ(item->owner, self);
            EXPECT_EQ(item->group, 3);
            EXPECT_EQ(item->command, 1);
            // Inside a lambda an ASSERT leaves only the lambda; that is enough here to keep a null
            // bitmap from being used below.
            ASSERT_NE(item->bitmap, nullptr);
            EXPECT_FALSE(item->bitmap->isNull());
            delete item->bitmap;
        });
        CLogModule module(&CTestBus::BusSend, self);
        module.OnUserLogin();
        EXPECT_EQ(added, c.button ? 1 : 0);
        // Ends the case on the shared bus, so that the next one starts with its own handlers and
        // its own count.
        bus.Exit();
    }
}

// Three commands are sent, but only the last has both the module's handle and command 1. The
// rights check must therefore run exactly once, for 1201, and decides between the refusal box and
// one opened window.
TEST_F(LogStartupTest, OwnOpenCommandOpensAQueryWindowForTheViewRight)
{
    const struct {
        const char *name;
        QSet<int> held;
        QStringList shown;
        int opened;
    } cases[] = {
        {"refused", {1202}, {"权限检查:对不起，您无此权限!"}, 0},
        {"allowed", {1201}, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CTestBus &bus = CTestBus::Instance();
        CTestFakes fakes;
        fakes.heldRights = c.held;
        fakes.Install(bus, CTestFakes::Rights);
        int opened = 0;
        // The message carries the window's class as a meta object and its caption as text.
        bus.AddHandler(PM_VIEW_OPEN_NEW, [&](intptr_t a, intptr_t b) {
            ++opened;
            EXPECT_STREQ(reinterpret_cast<const QMetaObject *>(a)->className(), "CDlgLog");
            EXPECT_STREQ(reinterpret_cast<const char *>(b), "操作记录查询");
        });
        QStringList shown;
        // Answers in place of a real box, which would block the test until someone clicked it.
        SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
            shown << request.caption + ":" + request.text;
            return QMessageBox::Ok;
        });
        CLogModule module(&CTestBus::BusSend, self);
        module.OnHostCommand(1, nullptr);   // the host's own command 1
        module.OnHostCommand(2, self);
        module.OnHostCommand(1, self);
        // The answerer refers to the local list shown, so it is removed before that list goes out
        // of scope.
        SetMessageBoxAnswerer({});
        EXPECT_EQ(fakes.askedRights, QList<int>{1201});
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(opened, c.opened);
        bus.Exit();
    }
}

} // namespace
