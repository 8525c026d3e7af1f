// The reminder window as the tab owners and the user meet it: the tabs
// registered at login, which one opens first, who is asked to fill the grid
// and on what, a row click, the default tab kept in Config.xml, logout.
#include "configxml.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "testbus.h"
#include "testfakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the Remind module on the test bus, with the fixture standing in for the modules around it.
// Start installs the fakes and handlers, loads the module and runs host init; a login then makes
// the fixture's handler register the names in registered. What the module sends back lands in
// fills, selected, buttons and boxes, which the tests compare with what they expect. Held rights,
// the config file and registered are read late, so a test sets them before the login they should
// affect.
struct Fill {
    QString tab;
    int rowsBefore;   // what the owner found in the grid
};

class RemindWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("Q8_CONFIG_XML", ConfigPath().toLocal8Bit());
        // The answer is looked up when a box is raised, so a test can change it between two
        // clicks.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return answer;
        });
        // Right 2 is the one that opens the window; the refusal test swaps it for 1.
        fakes.heldRights = {2};
    }

    void TearDown() override
    {
        // Logout comes first because it destroys the window, which must be gone before the module
        // is unloaded. The login test has already logged out and exited by now, so both calls must
        // also succeed a second time.
        bus.Send(PM_USER_LOGOUT);
        // The answerer captures this fixture and must not outlive it.
        SetMessageBoxAnswerer({});
        EXPECT_TRUE(bus.Exit());
        qunsetenv("Q8_CONFIG_XML");
    }

    QString ConfigPath() const { return dir.filePath(QStringLiteral("Config.xml")); }

    void Start()
    {
        fakes.Install(bus);
        // An owner loaded before the module: it registers in its own login handler.
        bus.AddHandler(PM_USER_LOGIN, [this](intptr_t, intptr_t) {
            // The null entry is sent too: the module has to ignore it.
            for (const char *name : registered)
                bus.Send(PM_REMIND_REGISTER_TAB, reinterpret_cast<intptr_t>(name));
        });
        bus.AddHandler(PM_REMIND_FILL_TAB, [this](intptr_t a, intptr_t b) { FillTab(BusArgA<PM_REMIND_FILL_TAB>(a), BusArgB<PM_REMIND_FILL_TAB>(b)); });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) { selected << QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)); });
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t) {
            const auto *item = BusArgA<PM_UI_ADD_NAV_ITEM>(a);
            buttons << QString::fromUtf8(item->text);
            delete item->bitmap;
        });
        remind = bus.Load(CTestBus::ModulePath("Remind"));
        ASSERT_TRUE(remind) << bus.LastError().toStdString();
        bus.RunHostInit();
    }

    // Each owner fills only its own tab: a title row, then one row per patient.
    void FillTab(CGridCtrl *grid, const char *name)
    {
        const QString tab = QString::fromUtf8(name);
        // Noted before the grid is touched, so rowsBefore tells what the module or the previous
        // owner left there.
        fills << Fill{tab, grid->GetRowCount()};
        // "有效期提醒" is recorded but left unfilled, so the grid stays as it was for that tab.
        if (tab != QStringLiteral("今日预约") && tab != QStringLiteral("今日生日"))
            return;
        grid->SetColumnCount(2);
        grid->SetRowCount(3);
        grid->SetItemText(0, 0, tab);
        grid->SetItemText(1, 0, QStringLiteral("王小明"));
        // The patient id travels as the cell's name. Row 2 gets none, which makes it the row
        // without a patient.
        grid->SetCellName(1, 0, tab == QStringLiteral("今日预约") ? QStringLiteral("p1") : QStringLiteral("p2"));
        grid->SetItemText(2, 0, QStringLiteral("无档案"));
    }

    // Searched anew on each call because logout destroys the window and login builds another; null
    // while there is none.
    static QWidget *Window()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("remindWindow"))
                return widget;
        return nullptr;
    }
    // Needs an open window, as do Grid, TabTexts and Click: the result of Window is used
    // unchecked.
    static QTabBar *Tabs() { return Window()->findChild<QTabBar *>(QStringLiteral("tabs")); }
    static CGridCtrl *Grid() { return Window()->findChild<CGridCtrl *>(QStringLiteral("grid")); }
    static QStringList TabTexts()
    {
        QStringList texts;
        for (int i = 0; i < Tabs()->count(); ++i)
            texts << Tabs()->tabText(i);
        return texts;
    }
    // The owner tells whose command it is; numbers alone may coincide between modules.
    void Command(int command, MODULE_HANDLE owner) { bus.Send(PM_HOST_COMMAND, command, reinterpret_cast<intptr_t>(owner)); }
    static void Click(const char *button) { Window()->findChild<QAbstractButton *>(QLatin1String(button))->click(); }

    QTemporaryDir dir;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    MODULE_HANDLE remind = nullptr;
    std::vector<const char *> registered{"今日预约", nullptr, "有效期提醒", "今日生日"};
    QList<Fill> fills;
    QStringList selected, boxes, buttons;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

TEST_F(RemindWindowTest, LoginShowsTheRegisteredTabsAndFillsTheDefaultOnce)
{
    struct Case {
        const char *defaultTab;   // Remind/DefaultString; null: no file
        std::vector<const char *> registered;
        int selected;
    };
    const Case cases[] = {
        {nullptr, {"今日预约", nullptr, "有效期提醒", "今日生日"}, 0},
        {"今日生日", {"今日预约", nullptr, "有效期提醒", "今日生日"}, 2},
        {"无此页", {"今日预约", "有效期提醒"}, 0},
        {"今日生日", {"今日生日", "今日预约", "今日生日"}, 2},   // twice: the second
    };
    for (const Case &c : cases) {
        // The file of the previous case would otherwise decide the default of the case that has
        // none.
        QFile::remove(ConfigPath());
        if (c.defaultTab) {
            ASSERT_TRUE(WriteConfigValues(QStringLiteral("Remind"), {{QStringLiteral("DefaultString"), QString::fromUtf8(c.defaultTab)}}));
        }
        registered = c.registered;
        fills.clear();
        Start();
        bus.Send(PM_USER_LOGIN);
        ASSERT_TRUE(Window() && Window()->isVisible()) << c.defaultTab;
        // Tab indices count without the null. "今日生日" is entry 3 of the second case's list but tab
        // 2.
        QStringList expected;
        for (const char *name : c.registered)
            if (name)
                expected << QString::fromUtf8(name);
        EXPECT_EQ(TabTexts(), expected);
        EXPECT_EQ(Tabs()->currentIndex(), c.selected) << c.defaultTab;
        // Building several tabs must not ask each owner in turn: one request, for the tab that
        // ends up selected.
        ASSERT_EQ(fills.size(), 1) << c.defaultTab;
        EXPECT_EQ(fills[0].tab, expected[c.selected]);
        // An emptied grid counts one row, not zero.
        EXPECT_EQ(fills[0].rowsBefore, 1);
        bus.Send(PM_USER_LOGOUT);
        EXPECT_FALSE(Window());
        // Unloads the module so that the next round's Start begins afresh; leftover handlers would
        // record each fill twice.
        ASSERT_TRUE(bus.Exit());
    }
}

TEST_F(RemindWindowTest, MenuButtonRefreshesOnAnEmptiedGridAndTabChangesDoNot)
{
    Start();
    bus.Send(PM_USER_LOGIN);
    EXPECT_EQ(buttons, QStringList{QStringLiteral("今日提醒")});
    EXPECT_EQ(Grid()->GetRowCount(), 3);

    // Another tab is sent the grid as the last owner left it.
    Tabs()->setCurrentIndex(2);
    ASSERT_EQ(fills.size(), 2);
    EXPECT_EQ(fills[1].tab, QStringLiteral("今日生日"));
    EXPECT_EQ(fills[1].rowsBefore, 3);

    // Hidden first, so that the command has to show the window again as well as refill it.
    Window()->hide();
    Command(1, nullptr);   // another module's command
    EXPECT_FALSE(Window()->isVisible());
    Command(1, remind);
    EXPECT_TRUE(Window()->isVisible());
    ASSERT_EQ(fills.size(), 3);
    EXPECT_EQ(fills[2].tab, QStringLiteral("今日生日"));
    // Three rows were there before the command, so 1 proves that the module emptied the grid.
    EXPECT_EQ(fills[2].rowsBefore, 1);
}

TEST_F(RemindWindowTest, ClickingAPatientRowSelectsHimAndOtherRowsDoNothing)
{
    Start();
    bus.Send(PM_USER_LOGIN);
    // The patient row comes last: had the title row or the nameless row selected anybody, the list
    // would hold more than p1.
    for (int row : {0, 2, 1})
        emit Grid()->notify(NM_GRIDVIEW{3003, LVN_ITEMCHANGED, row, 1});
    EXPECT_EQ(selected, QStringList{QStringLiteral("p1")});
}

TEST_F(RemindWindowTest, WithoutTheRightNothingOpensAndTheButtonIsRefused)
{
    fakes.heldRights = {1};   // only the entries held are offered
    Start();
    bus.Send(PM_USER_LOGIN);
    EXPECT_FALSE(Window());
    EXPECT_TRUE(buttons.isEmpty());
    // The command is sent although no button was offered. The single box expected below also shows
    // that the login itself raised none.
    Command(1, remind);
    EXPECT_FALSE(Window());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("对不起，您无此权限!")});
}

TEST_F(RemindWindowTest, LogoutForgetsTheTabsAndTheNextLoginRebuildsTheWindow)
{
    Start();
    bus.Send(PM_USER_LOGIN);
    bus.Send(PM_USER_LOGOUT);
    EXPECT_FALSE(Window());
    // One name instead of the first login's three tabs, so any tab kept over the logout would
    // show.
    registered = {"今日生日"};
    bus.Send(PM_USER_LOGIN);
    ASSERT_TRUE(Window());
    EXPECT_EQ(TabTexts(), QStringList{QStringLiteral("今日生日")});
}

TEST_F(RemindWindowTest, SetDefaultAsksThenWritesOnlyANewName)
{
    Start();
    bus.Send(PM_USER_LOGIN);
    // Tab 1 is "有效期提醒", since the null before it makes no tab.
    Tabs()->setCurrentIndex(1);

    answer = QMessageBox::No;
    Click("setDefault");
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确定要将今日提醒默认显示页设为【有效期提醒】吗？")});
    EXPECT_FALSE(QFile::exists(ConfigPath()));

    answer = QMessageBox::Yes;
    Click("setDefault");
    QString stored;
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("Remind"), QStringLiteral("DefaultString"), stored));
    EXPECT_EQ(stored, QStringLiteral("有效期提醒"));

    // The same name again writes nothing.
    QFile::remove(ConfigPath());
    Click("setDefault");
    // No, Yes and the repeated name make three boxes: the question comes even when there is
    // nothing to write.
    EXPECT_EQ(boxes.size(), 3);
    EXPECT_FALSE(QFile::exists(ConfigPath()));

    // The next window opens on it.
    bus.Send(PM_USER_LOGOUT);
    bus.Send(PM_USER_LOGIN);
    // The file was removed above, so the name set earlier must have been kept in memory through
    // the logout.
    EXPECT_EQ(Tabs()->currentIndex(), 1);
}

} // namespace
