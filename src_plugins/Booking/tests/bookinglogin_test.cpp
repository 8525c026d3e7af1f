// What a login adds (reminder tabs, menu-bar buttons) and what the buttons'
// commands check before anything opens.
#include "bookingfixture.h"
#include "testfakes.h"

#include "messagebox.h"
#include "tablerecord.h"

#include <QPixmap>
#include <QPointer>

#include <memory>
#include <vector>

namespace {

class BookingLogin : public BookingDatabaseTest {
protected:
    void SetUp() override
    {
        BookingDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t) {
            const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
            buttons << QStringLiteral("%1 %2").arg(QString::fromUtf8(item->text)).arg(item->command);
            owner = item->owner;
            delete item->bitmap;
        });
        bus.AddHandler(PM_REMIND_REGISTER_TAB, [this](intptr_t a, intptr_t) {
            tabs << QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        BookingDatabaseTest::TearDown();
    }

    CTestFakes fakes;
    QSet<int> &held = fakes.heldRights;
    QStringList buttons, tabs, boxes;
    MODULE_HANDLE owner = nullptr;
};

TEST_F(BookingLogin, ButtonsFollowTheRightsHeldAndCommandsCheckTheirRight)
{
    bus.Send(PM_USER_LOGIN);
    EXPECT_TRUE(tabs.isEmpty());
    EXPECT_EQ(buttons, (QStringList{"预约排班 2", "预约编排 1"})); // right 1 not held: every button shows

    buttons.clear();
    held = {1, 806};
    bus.Send(PM_USER_LOGIN);
    EXPECT_EQ(tabs, (QStringList{"今日预约", "明后日预约"}));
    EXPECT_EQ(buttons, QStringList{"预约排班 2"});

    ASSERT_NE(owner, nullptr);
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(boxes, QStringList{"对不起，您无此权限!"});
    bus.Send(PM_HOST_COMMAND, 2, reinterpret_cast<intptr_t>(owner));
    bus.Send(PM_HOST_COMMAND, 1, 0); // another module's command
    EXPECT_EQ(boxes.size(), 1);
}

// The host numbers only group tabs (a pane is answered 0) and keeps a
// pane's picture until the logout removes the pane: a module that deleted
// the picture itself on that answer freed it twice at the next login.
TEST_F(BookingLogin, ReminderPaneJoinsTheMenuBarAtEveryLoginAndLeavesItsPictureToTheHost)
{
    std::vector<std::unique_ptr<QPixmap>> pictures;
    QList<QWidget *> panes;
    bus.AddHandler(PM_UI_ADD_PAGE, [&](intptr_t a, intptr_t b) {
        const auto *page = reinterpret_cast<const PAGE_ITEM *>(a);
        char *kind = reinterpret_cast<char *>(b);
        if (*kind != PAGE_PANE)
            return;
        panes << page->window;
        pictures.emplace_back(page->icon);
        *kind = 0;
    });
    for (int login = 0; login < 2; ++login) {
        bus.Send(PM_USER_LOGIN);
        ASSERT_EQ(pictures.size(), 1u) << "login " << login;
        EXPECT_EQ(pictures.front()->size(), QSize(32, 32));
        pictures.clear(); // the logout
    }
    ASSERT_EQ(panes.size(), 2);
    EXPECT_NE(panes[0], nullptr);
    EXPECT_EQ(panes[0], panes[1]); // made once, shown again
}

// The host gives the pane back at its exit; left alive past the unloading,
// Qt would touch it through the module's vanished code at the very end.
TEST_F(BookingLogin, ReminderPaneGoesWithTheModule)
{
    QPointer<QWidget> pane;
    bus.AddHandler(PM_UI_ADD_PAGE, [&](intptr_t a, intptr_t b) {
        const auto *page = reinterpret_cast<const PAGE_ITEM *>(a);
        if (*reinterpret_cast<char *>(b) == PAGE_PANE)
            pane = page->window;
        delete page->icon;
    });
    bus.Send(PM_USER_LOGIN);
    ASSERT_FALSE(pane.isNull());
    UnloadModules();
    EXPECT_TRUE(pane.isNull());
}

// Branch and state are written by every save at the head office, whichever
// window makes it first; elsewhere the database defaults stand.
TEST_F(BookingLogin, HeadOfficeSavesCarryBranchAndState)
{
    int32_t headOffice = 0;
    bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE,
                   [&](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = headOffice; });
    CTableRecord *booking = nullptr;
    for (TABLE_DESC *desc : descriptors) {
        if (desc->record && desc->record->GetTableName() == QLatin1String("booking"))
            booking = desc->record;
    }
    ASSERT_NE(booking, nullptr);
    const auto skipped = [&](const char *column) { return (booking->FindField(column)->flags & FIELD_SKIP) != 0; };

    bus.Send(PM_USER_LOGIN);
    EXPECT_TRUE(skipped("section") && skipped("state") && skipped("missed"));
    headOffice = 1;
    bus.Send(PM_USER_LOGIN);
    EXPECT_FALSE(skipped("section"));
    EXPECT_FALSE(skipped("state"));
    EXPECT_TRUE(skipped("missed"));
}

} // namespace
