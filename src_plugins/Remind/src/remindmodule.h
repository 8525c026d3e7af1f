// The reminder module as the bus sees it: right 2, the "今日提醒" menu-bar
// button, the tab names other modules register after each login, and the one
// reminder window that shows them.
#pragma once

#include "bus.h"
#include "remindtabs.h"

#include <QPointer>

class CDlgPop;

class CRemindModule {
public:
    static constexpr int kRightRemind = 2;
    static constexpr int kCommandOpen = 1;

    CRemindModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CRemindModule();   // the module's unload
    CRemindModule(const CRemindModule &) = delete;
    CRemindModule &operator=(const CRemindModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnUserLogout();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void RegisterTab(const char *name);

private:
    void AddButton();
    CDlgPop &Window();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    RemindTabs m_tabs;
    QPointer<CDlgPop> m_window;   // built at the first showing after a login
};
