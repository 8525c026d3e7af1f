/*
 * Builds the main window and routes calls between the bus, the bars, the module views and the
 * notifier. The constructor reads the saved bar sizes, asks the bus for self mode and builds the
 * bars; in self mode it stops there, so the left bar, status pane, about pane and notifier stay
 * null and later calls test for them. Login adds the host's own buttons and panes, and logout
 * clears the bars down to the permanent groups. Key presses, close requests and copy-data records
 * come in as events or raw bytes and go out as bus messages.
 */
#include "mainframe.h"

#include "aboutwnd.h"
#include "barstyle.h"
#include "hostapp.h"
#include "hostpictures.h"
#include "hosttexts.h"
#include "leftbar.h"
#include "messagebox.h"
#include "menubar.h"
#include "messagebus.h"
#include "positionconfig.h"
#include "serverclock.h"
#include "statuswnd.h"
#include "taskbarnotifier.h"
#include "trace.h"
#include "viewbar.h"
#include "viewregistry.h"
#include "virtualkey.h"
#include "waitgate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Set by the constructor and cleared by the destructor; instance() hands it out.
CMainFrame *theFrame = nullptr;

// Numbers the host puts on its own buttons in OnUserLogin() and gets back in OnHostCommand(); the
// two must agree.
enum HostCommand { CommandHelp = 1, CommandToggleLeftBar = 3 };
constexpr int kRightOnlyPermitted = 1;
constexpr int kRightWorkArea = 111;
constexpr int kNormalModeGroups = 6;
constexpr int kSelfModeGroups = 2;
constexpr int kNotifyAppearMs = 1000;
constexpr int kNotifyStayMs = 3000;
constexpr int kNotifyHideMs = 1000;
constexpr int kStickyAppearMs = 500;
// Can be this short because NotifySticky() turns auto-hide off: the notice stays until something
// turns it on again.
constexpr int kStickyStayMs = 10;
constexpr int kStickyHideMs = 500;
constexpr int kFlashMs = 500;

bool HasRight(int right)
{
    // Starts at 0, so a right that nobody answers for counts as not held.
    int32_t held = 0;
    BusSend<PM_RIGHT_CHECK>(MessageBus::BusSend, right, &held);
    return held != 0;
}

} // namespace

CMainFrame::CMainFrame(const QString &versionText, QWidget *parent)
    : QMainWindow(parent), m_versionText(versionText), m_leftBarWidth(kDefaultLeftBarWidth),
      m_menuBarHeight(kDefaultMenuBarHeight)
{
    // Set first, so instance() already answers while the bus is being asked, although the bars do
    // not exist yet at that point.
    theFrame = this;
    // Must run before buildBars(), which passes both sizes to the bars it creates.
    readPositions();
    int32_t selfMode = 0;
    BusSend<PM_HOST_GET_SELFMODE>(MessageBus::BusSend, 0, &selfMode);
    buildBars(selfMode != 0);
    resize(1024, 700);
    // Installed on the application, not on this window, because key presses go to the focused
    // child widget and would otherwise be missed here.
    qApp->installEventFilter(this);
    setWindowTitle(QString::fromUtf8(kProductTitle));
    if (selfMode != 0)
        return;
    m_aboutWnd = new CAboutWnd(this);
    m_aboutWnd->hide();
    m_statusWnd = new CStatusWnd(m_versionText, this);
    m_statusWnd->hide();
    createNotifier();
    setWindowTitle(windowTitle() + QLatin1Char('(') + m_versionText + QLatin1Char(')'));
    CServerClock::instance().TakeDatabaseTime();
}

CMainFrame::~CMainFrame()
{
    // The registry stops watching before the bars and views go; the host's
    // panes are its own; module windows go back to their modules when the
    // bars go.
    delete m_views;
    // Both panes are held by QPointer, so a pane that was already destroyed elsewhere reads as
    // null and the delete does nothing.
    delete m_statusWnd;
    delete m_aboutWnd;
    if (theFrame == this)
        theFrame = nullptr;
}

CMainFrame *CMainFrame::instance()
{
    return theFrame;
}

CStatusWnd *CMainFrame::statusWnd() const
{
    return m_statusWnd;
}

CTaskbarNotifier *CMainFrame::notifier() const
{
    return m_notifier;
}

void CMainFrame::createNotifier()
{
    m_notifier = new CTaskbarNotifier(this);
    const QPixmap skin = HostPictures::NotifierSkin();
    const int w = skin.width();
    const int h = skin.height();
    m_notifier->SetSkin(skin, 255, 0, 255);
    m_notifier->SetTextFont(QStringLiteral("宋体"), 90, 0, 0);
    m_notifier->SetTextColor(Qt::white, QColor(0, 0, 255));
    m_notifier->SetTextRect(BarStyle::Edges(10, 20, w - 10, h - 20));
    m_notifier->SetCloseRect(BarStyle::Edges(w - 20, 11, w - 10, 24));
    connect(m_notifier, &CTaskbarNotifier::clicked, this, &CMainFrame::OnNotifierClick);
}

void CMainFrame::Notify(const char *title, const QString &text)
{
    if (!m_notifier)
        return;
    if (title)
        m_notifier->SetTitle(QString::fromUtf8(title));
    // Auto-hide only after the text: a waiting sticky notice keeps its short
    // waiting timer and so starts to slide out at its next tick.
    m_notifier->Show(text, kNotifyAppearMs, kNotifyStayMs, kNotifyHideMs);
    m_notifier->SetAutoHide(true);
}

void CMainFrame::NotifySticky(const char *title, const QString &text)
{
    if (!m_notifier)
        return;
    if (title)
        m_notifier->SetTitle(QString::fromUtf8(title));
    // The order is the reverse of Notify(): auto-hide is off before the notice appears, so the
    // short stay time cannot start it sliding out.
    m_notifier->SetAutoHide(false);
    m_notifier->Show(text, kStickyAppearMs, kStickyStayMs, kStickyHideMs);
    // Draws attention in the task bar for half a second; Qt skips this when the window is already
    // active.
    QApplication::alert(this, kFlashMs);
}

void CMainFrame::OnNotifierClick(int onCloseMark)
{
    // The notice is not removed at once: turning auto-hide on lets it slide out by its own timer.
    // A click elsewhere on it changes nothing here.
    if (onCloseMark == 1 && m_notifier)
        m_notifier->SetAutoHide(true);
}

void CMainFrame::readPositions()
{
    m_menuBarHeight = ReadPositionValue(kMenuBarHeightKey, kDefaultMenuBarHeight);
    m_leftBarWidth = ReadPositionValue(kLeftBarWidthKey, kDefaultLeftBarWidth);
}

void CMainFrame::buildBars(bool selfMode)
{
    m_menuBar = new CMenuBar(m_menuBarHeight, this);
    setMenuWidget(m_menuBar);
    connect(m_menuBar, &CSizeBar::laidOutAt, this, &CMainFrame::onMenuBarLaidOut);
    // Host groups are added before any module can add one, so they take the numbers from 1
    // upwards.
    addHostGroups(selfMode ? kSelfModeGroups : kNormalModeGroups);

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!selfMode) {
        m_leftBar = new CLeftBar(m_leftBarWidth, central);
        m_leftBar->hide();   // shown at login
        connect(m_leftBar, &CSizeBar::laidOutAt, this, &CMainFrame::onLeftBarLaidOut);
        row->addWidget(m_leftBar);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_viewBar = new CViewBar(central);
    m_mdiArea = new QMdiArea(central);
    column->addWidget(m_viewBar);
    // The stretch factor gives the view area all the height that the tab bar above it does not
    // use.
    column->addWidget(m_mdiArea, 1);
    row->addLayout(column, 1);
    setCentralWidget(central);
    // Comes last because the registry works on both the view area and its tab bar.
    m_views = new CViewRegistry(m_mdiArea, m_viewBar, this);
}

void CMainFrame::addHostGroups(int count)
{
    // kHostGroups must hold at least as many captions as the larger mode count, 6.
    for (int i = 0; i < count; ++i) {
        PAGE_ITEM group{};
        group.caption = kHostGroups[i];
        group.active = i == 1;   // "常用功能"
        // Permanent, so RemovePluginItems() keeps these groups at logout.
        m_menuBar->AddPage(group, PAGE_GROUP_TAB, true);
    }
}

void CMainFrame::onMenuBarLaidOut(int height)
{
    // A layout that ends at the known height is not saved, so the setting is written only when the
    // height really changed.
    if (height == m_menuBarHeight)
        return;
    m_menuBarHeight = height;
    SavePositionValue(kMenuBarHeightKey, height);
}

void CMainFrame::onLeftBarLaidOut(int width)
{
    if (width == m_leftBarWidth)
        return;
    m_leftBarWidth = width;
    SavePositionValue(kLeftBarWidthKey, width);
}

uint8_t CMainFrame::AddPage(const PAGE_ITEM &item, int kind)
{
    if (kind == PAGE_GROUP_TAB || kind == PAGE_PANE)
        return m_menuBar->AddPage(item, kind, false);
    // Without a left bar the page is not added and the caller gets 0, which is never the number of
    // a first page.
    if (kind == PAGE_LEFT_BAR)
        return m_leftBar ? m_leftBar->AddPage(item) : 0;
    return 0;
}

void CMainFrame::ShowPage(const char *caption, QWidget *window)
{
    const QString text = caption ? QString::fromUtf8(caption) : QString();
    // A missing caption is passed on as null and not as an empty string, so the lookups can tell
    // the two apart.
    const QString *captionText = caption ? &text : nullptr;
    // The left bar is searched only when neither a group nor a pane of the menu bar matched.
    if (!m_menuBar->ShowPage(captionText, window) && m_leftBar)
        m_leftBar->ShowPage(captionText, window);
}

void CMainFrame::AddNavItem(const NAV_ITEM &item, int bar)
{
    if (bar == NAV_BAR_MENU)
        m_menuBar->AddButton(item);
    else if (bar == NAV_BAR_LEFT && m_leftBar)
        m_leftBar->AddButton(item);
    else if (bar == NAV_BAR_LEFT)
        delete item.bitmap;   // no left bar in self mode; the picture was handed over all the same
}

void CMainFrame::AddHotKey(HOTKEY_CODE code, MODULE_HANDLE owner)
{
    m_hotKeys.AddHotKey(code, owner);
}

void CMainFrame::OnHostCommand(int command)
{
    if (command == CommandHelp) {
        // The help pages are installed apart; a missing page or viewer is told, not silent.
        const QString page = CHostApp::programFolder() + QStringLiteral("help/index.htm");
        if (!QFileInfo::exists(page))
            ShowMessageBox(QStringLiteral("找不到帮助文件：") + QDir::toNativeSeparators(page), QString::fromUtf8(kHelpButton));
        else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
            ShowMessageBox(QStringLiteral("无法打开帮助文件：") + QDir::toNativeSeparators(page), QString::fromUtf8(kHelpButton));
    } else if (command == CommandToggleLeftBar && m_leftBar) {
        m_leftBar->setVisible(!m_leftBar->isVisible());
    }
}

void CMainFrame::addHostButton(const char *text, const char *tooltip, const QPixmap &picture, uint16_t command)
{
    NAV_ITEM button{};
    button.text = text;
    button.tooltip = tooltip;
    // The bar takes over the picture of a NAV_ITEM, so it gets a heap copy and not the address of
    // the caller's object.
    button.bitmap = new QPixmap(picture);
    // The number of the first host group, as given out by addHostGroups().
    button.group = 1;
    button.command = command;
    m_menuBar->AddButton(button);
}

void CMainFrame::addHostPane(QWidget *window, const QPixmap &icon)
{
    PAGE_ITEM pane{};
    pane.window = window;
    // The pane becomes the owner of this copy; see ownedIcon in CMenuBar::AddPage().
    pane.icon = new QPixmap(icon);
    m_menuBar->AddPage(pane, PAGE_PANE, false);
}

void CMainFrame::OnUserLogin()
{
    addHostButton(kHelpButton, kHelpButton, HostPictures::HelpButton(), CommandHelp);
    const bool onlyPermitted = HasRight(kRightOnlyPermitted);
    // Right 1 narrows what a user sees. Without it the button is added and right 111 is not even
    // asked for; with it, the button appears only if 111 is held as well.
    if (!onlyPermitted || HasRight(kRightWorkArea))
        addHostButton(kWorkAreaButton, kWorkAreaTooltip, HostPictures::WorkAreaButton(), CommandToggleLeftBar);
    if (m_statusWnd)
        addHostPane(m_statusWnd, HostPictures::StatusPaneIcon());
    if (m_aboutWnd)
        addHostPane(m_aboutWnd, HostPictures::AboutPaneIcon());
    if (m_leftBar)
        m_leftBar->show();
}

void CMainFrame::OnUserLogout()
{
    if (m_leftBar)
        m_leftBar->hide();
    // Views are closed before the bars are emptied. The menu bar then keeps just the permanent
    // groups, and the left bar starts numbering its pages from 1 again.
    m_views->CloseAll();
    m_menuBar->RemovePluginItems();
    m_viewBar->RemoveAll();
    if (m_leftBar)
        m_leftBar->RemoveAll();
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Limits hot keys to widgets of this window, so typing in a separate dialog does not fire
        // them. Returning true ends the delivery: the focused widget does not see a key that was
        // used as a hot key.
        if (widget && widget->window() == this
            && m_hotKeys.Fire(VirtualKeyCode(*static_cast<QKeyEvent *>(event))))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Starts at 1, so the window closes unless a module that answers the query sets it to 0.
    uint8_t mayClose = 1;
    BusSend<PM_HOST_CLOSE_QUERY>(MessageBus::BusSend, 0, &mayClose);
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void CMainFrame::OnCopyData(const QByteArray &data)
{
    if (data.isEmpty()) {
        showMaximized();
        raise();
        activateWindow();
        return;
    }
    // Shorter data has no complete header, and the length computed below would wrap round to a
    // huge unsigned number.
    if (data.size() < 8)
        return;
    Trace("TOLVLINK.Q8:读取到直连类型的消息\n");
    // Another desk's record waits for a save that waits, as in the other modes.
    CWaitGate::Defer(this, [data] {
        NET_RECORD record{};
        // Flags are read from offset 4 and the payload starts at 8: a record of 20 bytes gives a
        // length of 12, one of exactly 8 gives null data and length 0. memcpy avoids an unaligned
        // read.
        std::memcpy(&record.flags, data.constData() + 4, sizeof record.flags);
        record.data = data.size() > 8 ? reinterpret_cast<const uint8_t *>(data.constData() + 8) : nullptr;
        record.len = static_cast<uint32_t>(data.size() - 8);
        // record and the bytes it points to live only until this lambda is done, so a receiver
        // that needs them later has to copy them.
        BusSend<PM_NET_RECEIVED>(MessageBus::BusSend, &record, 0);
    });
}
