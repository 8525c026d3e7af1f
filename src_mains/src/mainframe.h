// The host's main window: the group menu bar across the top, the left work
// area, the tab bar over the module views and the views themselves. It
// serves the window messages of the bus, asks the modules before it closes,
// turns hot keys into commands and takes the copy-data records that reach
// the host from outside.
#pragma once

#include "bus.h"
#include "hotkeylist.h"

#include <QMainWindow>
#include <QPointer>

class CAboutWnd;
class CLeftBar;
class CMenuBar;
class CStatusWnd;
class CTaskbarNotifier;
class CViewBar;
class CViewRegistry;
class QMdiArea;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(const QString &versionText, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // The one main frame, or null before it exists and after it is gone.
    static CMainFrame *instance();

    QMdiArea *mdiArea() const { return m_mdiArea; }
    CMenuBar *groupMenuBar() const { return m_menuBar; }
    CLeftBar *leftBar() const { return m_leftBar; }   // null in self mode
    CViewBar *viewBar() const { return m_viewBar; }
    CViewRegistry *views() const { return m_views; }
    CStatusWnd *statusWnd() const;
    CTaskbarNotifier *notifier() const;   // null in self mode
    const CHotKeyList &hotKeys() const { return m_hotKeys; }
    int menuBarHeight() const { return m_menuBarHeight; }
    int leftBarWidth() const { return m_leftBarWidth; }

    // Window services of the bus.
    uint8_t AddPage(const PAGE_ITEM &item, int kind);
    void ShowPage(const char *caption, QWidget *window);
    void AddNavItem(const NAV_ITEM &item, int bar);
    void AddHotKey(HOTKEY_CODE code, MODULE_HANDLE owner);
    void OnHostCommand(int command);
    void OnUserLogin();
    void OnUserLogout();
    // Pop-up notices; a null title keeps the one shown last.
    void Notify(const char *title, const QString &text);
    void NotifySticky(const char *title, const QString &text);
    // From the notifier: 1 when its close mark was clicked.
    void OnNotifierClick(int onCloseMark);

    // A record from a second copy (empty) or from the local communication server.
    void OnCopyData(const QByteArray &data);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readPositions();
    void buildBars(bool selfMode);
    void addHostGroups(int count);
    void addHostButton(const char *text, const char *tooltip, const QPixmap &picture, uint16_t command);
    void addHostPane(QWidget *window, const QPixmap &icon);
    void createNotifier();
    void onMenuBarLaidOut(int height);
    void onLeftBarLaidOut(int width);

    QString m_versionText;
    CViewBar *m_viewBar = nullptr;
    CMenuBar *m_menuBar = nullptr;
    CLeftBar *m_leftBar = nullptr;
    QPointer<CStatusWnd> m_statusWnd;
    QPointer<CAboutWnd> m_aboutWnd;
    CTaskbarNotifier *m_notifier = nullptr;
    CHotKeyList m_hotKeys;
    QMdiArea *m_mdiArea = nullptr;
    CViewRegistry *m_views = nullptr;
    int m_leftBarWidth;
    int m_menuBarHeight;
};
