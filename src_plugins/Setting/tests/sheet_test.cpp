// The settings sheets with the settings module and two modules that
// register pages, loaded as the host loads them; no database is needed.
#include "settingspage.h"
#include "testbus.h"
#include "testcapture.h"
#include "testfakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The sheet as the user sees it. It lives in the module, so it is found by
// what it shows rather than by its class.
struct Sheet {
    // Borrowed, not owned: the settings module creates the sheet, so the pointer is good only
    // while inspect runs inside open().
    QDialog *dialog;

    QTabBar *tabBar() const { return dialog->findChild<QTabBar *>(); }
    QString windowTitle() const { return dialog->windowTitle(); }
    bool isVisible() const { return dialog->isVisible(); }
    // Compares the whole caption as UTF-8, so a changed wording in the sheet gives null here.
    QPushButton *button(const char *text) const
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        return nullptr;
    }
    QPushButton *okButton() const { return button("确定"); }
    QPushButton *applyButton() const { return button("应用"); }
    // The pages are all children of the sheet, so the current one is told by being visible. Qt
    // counts a widget as visible only when its parents are shown too, so this gives null before
    // the sheet is on screen.
    CSettingsPage *currentPage() const
    {
        for (CSettingsPage *page : dialog->findChildren<CSettingsPage *>())
            if (page->isVisible())
                return page;
        return nullptr;
    }
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A is loaded ahead of the settings module and B after it, so the sheets are tested with
        // pages from both sides of that load.
        for (const char *name : {"TestSettingPagesA", "Setting"}) {
            const QString path = QString::fromLatin1(name) == QLatin1String("Setting")
                                     ? CTestBus::ModulePath(name) : CTestBus::TestModulePath(name);
            ASSERT_TRUE(bus.Load(path)) << bus.LastError().toStdString();
        }
        ASSERT_TRUE(bus.Load(CTestBus::TestModulePath("TestSettingPagesB"))) << bus.LastError().toStdString();
        // Both rights are held from the start, so that tests which are not about rights get their
        // sheets.
        fakes.heldRights = {650, 651};
        fakes.Install(bus);
        // Answers after the settings module, which has no database here.
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            // The first parameter is the setting's name in UTF-8, the second the QString to fill.
            // Other names are left unanswered.
            if (QByteArray(reinterpret_cast<const char *>(a)) == "IsChainMode")
                *reinterpret_cast<QString *>(b) = chainMode;
        });
        // Each write is kept as name=value, in the order it arrives, for the tests to compare.
        bus.AddHandler(PM_SETTING_SET, [this](intptr_t a, intptr_t b) {
            written.append(QString::fromUtf8(reinterpret_cast<const char *>(a)) + QLatin1Char('=')
                           + QString::fromUtf8(reinterpret_cast<const char *>(b)));
        });
        bus.RunHostInit();
    }

    void TearDown() override { EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString(); }

    // Opens a sheet; inspect runs while it is shown and ends it.
    void open(intptr_t system, intptr_t noRightCheck, const std::function<void(Sheet &)> &inspect)
    {
        bool shown = false;
        // The send below blocks in the modal sheet's event loop. The zero timer fires inside that
        // loop, so inspect runs while the send is still waiting, and the captured locals are still
        // alive.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The class is checked by name. Another modal window is closed, as the send would
            // otherwise wait for it without end.
            if (!modal || !modal->inherits("CDlg_SysCfg")) {
                ADD_FAILURE() << "no settings sheet shown";
                if (modal)
                    modal->close();
                return;
            }
            Sheet sheet{static_cast<QDialog *>(modal)};
            shown = true;
            inspect(sheet);
            // An inspect that pressed OK has already closed the sheet; in other cases it is
            // cancelled here to let the send return.
            if (sheet.isVisible())
                sheet.dialog->reject();
        });
        bus.Send(PM_SETTING_OPEN, system, noRightCheck);
        // Catches a send that returned without showing a sheet.
        EXPECT_TRUE(shown);
    }

    static QStringList Tabs(const Sheet &sheet)
    {
        QStringList tabs;
        for (int i = 0; i < sheet.tabBar()->count(); ++i)
            tabs.append(sheet.tabBar()->tabText(i));
        return tabs;
    }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    CTestFakes fakes;
    // A reference to the set the fakes answer from, so a test can change the rights after SetUp.
    QSet<int> &rightsHeld = fakes.heldRights;
    QString chainMode = QStringLiteral("0");
    QStringList written;
};

TEST_F(SheetTest, PagesStandInRegistrationOrderWithOtherLast)
{
    struct Case {
        intptr_t system;
        const char *caption;
        QStringList tabs;
    };
    // B registers two local pages with the same caption and both must stay. The 其他 page belongs to
    // the system sheet alone.
    const Case cases[] = {
        {0, "本地配置", {"A本地", "B本地", "B本地"}},
        {1, "系统配置", {"A系统", "B系统", "其他"}},
    };
    for (const Case &c : cases) {
        open(c.system, 0, [&](Sheet &sheet) {
            EXPECT_EQ(sheet.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(Tabs(sheet), c.tabs);
            EXPECT_FALSE(sheet.applyButton()->isEnabled());
        });
    }
}

// The sheet opens with the room of its largest page and keeps its size on a
// tab switch; the large page gets all it asks for.
TEST_F(SheetTest, TheSheetFitsItsLargestPageFromTheStart)
{
    open(1, 0, [&](Sheet &sheet) {
        const QSize opened = sheet.dialog->size();
        sheet.tabBar()->setCurrentIndex(1);
        // Lets pending layout requests run, so a late resize would show in the comparison.
        QApplication::processEvents();
        EXPECT_EQ(sheet.dialog->size(), opened);
        CSettingsPage *page = sheet.currentPage();
        // A failed assertion leaves just this lambda; open() still closes the sheet.
        ASSERT_TRUE(page);
        EXPECT_EQ(page->windowTitle(), QStringLiteral("B系统"));
        EXPECT_GE(page->width(), 620);
        EXPECT_GE(page->height(), 420);
    });
}

TEST_F(SheetTest, RightsGuardTheSheetsUnlessAskedNotTo)
{
    // Sent directly rather than through open(), which would report a failure because no sheet
    // appears.
    rightsHeld.clear();
    bus.Send(PM_SETTING_OPEN, 1, 0);
    bus.Send(PM_SETTING_OPEN, 0, 0);
    ASSERT_EQ(capture.Boxes().size(), 2);
    EXPECT_EQ(capture.Boxes()[0].text, QString::fromUtf8("对不起，您无此权限!"));
    EXPECT_EQ(capture.Boxes()[0].caption, QString::fromUtf8("权限检查"));

    // b non-zero: the local sheet without a check, whatever a says.
    open(1, 1, [](Sheet &sheet) { EXPECT_EQ(sheet.windowTitle(), QString::fromUtf8("本地配置")); });
}

TEST_F(SheetTest, OtherPageWritesChainModeOnlyWhenChanged)
{
    chainMode = QStringLiteral("1");
    // Opens the last tab, clicks the box if asked and confirms with OK. The answer in chainMode is
    // not changed by a write, so the box starts checked in both runs.
    const auto confirmOther = [&](bool toggle) {
        open(1, 0, [&](Sheet &sheet) {
            sheet.tabBar()->setCurrentIndex(sheet.tabBar()->count() - 1);
            auto *box = sheet.currentPage()->findChild<QCheckBox *>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isChecked());
            if (toggle) {
                box->click();
                EXPECT_TRUE(sheet.applyButton()->isEnabled());
            }
            sheet.okButton()->click();
            EXPECT_FALSE(sheet.isVisible());
        });
    };
    confirmOther(false);
    EXPECT_TRUE(written.isEmpty());
    confirmOther(true);
    // The first run wrote nothing, so this one entry comes from the toggled box.
    EXPECT_EQ(written, QStringList{"IsChainMode=0"});
}

} // namespace
