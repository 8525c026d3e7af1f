// A whole workstation day start: a real clinic module loaded from its file
// fills the bars at login, opens its views by button and hot key, and the
// main window is saved as main-window.png in the build folder.
#include "hostwindowfixture.h"

#include "menubar.h"
#include "pluginloader.h"
#include "profilefile.h"
#include "statuswnd.h"
#include "testprobe.h"
#include "viewbar.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

void OnUserId(intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("5f0c2a9e7b3d4c1e8a6f2b9d0e1c3a57"); }
void OnStaffName(intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("王医生"); }
void OnRoleName(intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("主治医师"); }
// The address comes back through the first argument, unlike the three answers above, which use the
// second.
void LinicdesktopOnAddress(intptr_t a, intptr_t) { *reinterpret_cast<QString *>(a) = QStringLiteral("192.168.1.10"); }

class ClinicDesktopTest : public HostWindowFixture {
protected:
    void TearDown() override
    {
        // The frame and its views are destroyed before the bus exits, because the code of the view
        // classes lives in the module's file. The base class resets the frame again, which does
        // nothing by then.
        frame.reset();
        MessageBus::instance().exit();
        HostWindowFixture::TearDown();
    }

    void loadClinicModule()
    {
        QFile ini(dir.filePath("Plugin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[num]\ncount=1\n[load]\n1=TestClinic.so\n");
        // Closing writes the buffered text to disk. Without it the profile below could read an
        // empty file.
        ini.close();
        const CProfileFile profile(ini.fileName());
        PluginLoader loader(profile, QStringLiteral(Q8_TEST_PLUGIN_DIR "/"));
        loader.loadAll(&MessageBus::BusRegister, &MessageBus::BusSend);
        ASSERT_EQ(MessageBus::instance().loadedModules().size(), 1u);
    }

    const CMenuBar::Button &button(const QString &text) const
    {
        for (const CMenuBar::Button &b : frame->groupMenuBar()->buttons())
            if (b.text == text)
                return b;
        // The function returns a reference, so a missing button needs an object that outlives the
        // call. The failure is recorded and the test goes on with an empty button.
        ADD_FAILURE() << "no button " << text.toStdString();
        static const CMenuBar::Button none;
        return none;
    }

    const QMetaObject *clinicView(int index)
    {
        // The class objects belong to the loaded module and are not linked into this test, so they
        // are asked for over the bus. The pointer stays null when nothing answers.
        const QMetaObject *cls = nullptr;
        send(TEST_MSG_CLINIC_VIEW_CLASS, index, reinterpret_cast<intptr_t>(&cls));
        return cls;
    }
};

TEST_F(ClinicDesktopTest, ModuleFillsTheBarsAndOpensItsViews)
{
    // The order is that of a real start: the module registers first, the other handlers follow,
    // the host's initialisation runs, and only then are the host's own handlers and the frame
    // made. Login comes last, as it is what fills the bars.
    loadClinicModule();
    MessageBus::BusRegister(PM_USER_GET_ID, nullptr, OnUserId);
    MessageBus::BusRegister(PM_STAFF_GET_NAME, nullptr, OnStaffName);
    MessageBus::BusRegister(PM_USER_GET_ROLE_NAME, nullptr, OnRoleName);
    MessageBus::BusRegister(PM_DB_GET_SERVER_ADDRESS, nullptr, LinicdesktopOnAddress);
    MessageBus::instance().runHostInit(&MessageBus::freeModule);
    startHost(QSize(1280, 800));
    send(PM_USER_LOGIN);
    QApplication::processEvents();

    CMenuBar *menuBar = frame->groupMenuBar();
    for (const char *text : {"收费", "预约管理", "患者资料"})
        click(menuBar, button(QString::fromUtf8(text)).rect.center());
    click(menuBar, button("预约管理").rect.center());   // already open: activated again

    // The views are the module's classes, found by any module through the bus.
    QWidget *patientFile = nullptr;
    send(PM_VIEW_FIND, clinicView(0), &patientFile);
    // The test goes on to use the view, so a null pointer ends it here.
    ASSERT_NE(patientFile, nullptr);
    EXPECT_STREQ(patientFile->metaObject()->className(), "CPatientFileView");
    QStringList titles;
    for (const CViewBar::Tab &tab : frame->viewBar()->tabs())
        titles.append(tab.title);
    EXPECT_EQ(titles, QStringList({"收费", "预约管理", "患者资料"}));
    // Three tabs after four clicks show that the repeat opened nothing. The active view is the one
    // of the repeated button, not the one opened last.
    EXPECT_EQ(frame->mdiArea()->activeSubWindow()->widget()->metaObject(), clinicView(1));

    // The key goes to the view itself, as it would with the focus there, and has to reach the
    // module as a command.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(frame->mdiArea()->activeSubWindow()->widget(), &f5);
    QList<int> commands;
    send(TEST_MSG_CLINIC_COMMANDS, 0, reinterpret_cast<intptr_t>(&commands));
    // The three buttons send 13, 12 and 11, the repeated one sends 12 again, and F5 adds 20.
    EXPECT_EQ(commands, QList<int>({13, 12, 11, 12, 20}));

    // The status pane tells who works here.
    send(PM_UI_SHOW_PAGE, static_cast<const char *>(nullptr), frame->statusWnd());
    EXPECT_TRUE(frame->statusWnd()->isVisible());
    EXPECT_EQ(frame->statusWnd()->StatusText(), "1.0\r\n用户:王医生  角色:主治医师\r\n数据库服务器地址:192.168.1.10");

    send(PM_VIEW_ACTIVATE, patientFile, static_cast<void *>(nullptr));
    // Puts the pointer over a button, so the saved picture shows the bar with that button under
    // the mouse.
    mouse(menuBar, QEvent::MouseMove, button("预约管理").rect.center());
    QApplication::processEvents();
    const QString shot = QStringLiteral(Q8_BUILD_DIR "/main-window.png");
    // Only the writing of the picture is checked. How it looks is left to whoever opens it.
    ASSERT_TRUE(frame->grab().save(shot));
}

} // namespace
