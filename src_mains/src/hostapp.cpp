/*
 * Takes the program from launch to a running main frame and back down again. InitInstance claims
 * the single instance, loads the modules, registers the host's handlers, checks for an upgrade,
 * builds the frame and then starts the bus. loadModules fills the version table, version text and
 * self mode that the later steps use. A step that fails returns false, and ExitInstance copes with
 * whatever had been created by then.
 */
#include "hostapp.h"

#include "autoupgrade.h"
#include "configxml.h"
#include "messagebox.h"
#include "hosthandlers.h"
#include "hosttexts.h"
#include "mainframe.h"
#include "messagebus.h"
#include "pluginloader.h"
#include "profilefile.h"
#include "singleinstance.h"
#include "splashscreen.h"

#include <QCoreApplication>

namespace {
// Set only while the application object lives; the bus handlers test for null.
CHostApp *theApp = nullptr;
constexpr int kMaxVersionText = 63;
}

CHostApp::CHostApp()
{
    theApp = this;
}

CHostApp::~CHostApp()
{
    theApp = nullptr;
}

CHostApp *CHostApp::instance()
{
    return theApp;
}

QString CHostApp::programFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

bool CHostApp::InitInstance()
{
    m_instance = std::make_unique<SingleInstance>(QString::fromUtf8(kProductTitle));
    if (!m_instance->acquire()) {
        // A second copy wakes the first and ends before any module is loaded.
        m_instance->wakeFirstCopy();
        m_instance.reset();
        return false;
    }
    // Stands in for the registry key of the old platform (Update/PathIni lives there).
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QCoreApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    if (const QString damaged = CheckConfigXmlAtStart(); !damaged.isEmpty())
        ShowWarning(damaged, QString::fromUtf8(kAppTitle));
    CSplashScreen::ShowSplashScreen(nullptr, programFolder() + QStringLiteral("load.bmp"));

    if (!loadModules())
        return false;
    // Needs the self mode read by loadModules, which decides which handlers are left out.
    RegisterHostHandlers(m_selfMode);
    MessageBus::instance().runHostInit();
    // Only in normal mode; Exit ends this run before a frame exists.
    if (m_selfMode == 0 && CAutoUpgrade(programFolder(), m_versions).Run() == CAutoUpgrade::Outcome::Exit)
        return false;

    registerHostRight();
    takeHeadOfficeFlag();

    m_mainFrame = std::make_unique<CMainFrame>(m_versionText);
    QObject::connect(m_instance.get(), &SingleInstance::recordReceived, m_mainFrame.get(),
                     &CMainFrame::OnCopyData);
    CSplashScreen::HideSplashScreen();
    m_mainFrame->showNormal();

    // Modules can reach the frame's services during the start, so the frame must exist first. A
    // result of 0 gives up, and the frame is destroyed at once.
    if (MessageBus::instance().start() == 0) {
        m_mainFrame.reset();
        return false;
    }
    m_mainFrame->showMaximized();
    m_mainFrame->update();
    return true;
}

bool CHostApp::loadModules()
{
    const CProfileFile ini(programFolder() + QStringLiteral("Plugin.ini"));
    PluginLoader loader(ini, programFolder() + QStringLiteral("plugin/"));
    const PluginLoader::Result result = loader.loadAll(&MessageBus::BusRegister, &MessageBus::BusSend);
    m_versions = loader.versionTable();
    // Missing networking ends the start-up, while other failed modules only cause the warning
    // below.
    if (result == PluginLoader::Result::NetworkingMissing)
        return false;
    if (const QString notice = loader.failureNotice(); !notice.isEmpty())
        ShowWarning(notice, QString::fromUtf8(kAppTitle));

    m_versionText = ini.ReadString(QStringLiteral("info"), QStringLiteral("version"), QString(), kMaxVersionText);
    const QByteArray selfMode = ini.ReadString(QStringLiteral("info"), QStringLiteral("selfmode")).toUtf8();
    // The character code is kept, not the digit's value: "1" gives 49, while an empty entry gives
    // 0, the normal mode.
    m_selfMode = selfMode.isEmpty() ? 0 : static_cast<signed char>(selfMode.front());
    return true;
}

void CHostApp::registerHostRight()
{
    RIGHT_ITEM right{};
    right.id = 111;
    right.name = kWorkAreaRightName;
    right.group = 14;
    right.groupName = "";
    // The item lives on the stack, so this pointer is good only during the send.
    BusSend<PM_RIGHT_REGISTER>(MessageBus::BusSend, &right, 0);
}

void CHostApp::takeHeadOfficeFlag()
{
    // Preset to 1, which stands when no handler answers.
    int32_t headOffice = 1;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(MessageBus::BusSend, 0, &headOffice);
    m_headOffice = headOffice;
}

int CHostApp::ExitInstance()
{
    CSplashScreen::HideSplashScreen();   // start-up may have ended before the frame
    // The frame goes before the bus shuts down, and the single-instance claim goes last, so until
    // then a new start still finds this copy.
    m_mainFrame.reset();
    MessageBus::instance().exit();
    m_instance.reset();
    return m_exitCode;
}
