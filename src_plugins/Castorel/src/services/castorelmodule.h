// The report centre as the bus sees it: right 822 "报表中心" and, at a login
// that holds it, the group tab "报表中心" with the report toolbar. It owns no
// table and writes nothing.
#pragma once

#include "bus.h"

#include <QPointer>

#include "dlgtoolbar.h"

class CCastorelModule {
public:
    static constexpr int kRightReports = 822;

    CCastorelModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CCastorelModule();
    CCastorelModule(const CCastorelModule &) = delete;
    CCastorelModule &operator=(const CCastorelModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);

    CDlgToolbar *Toolbar() const { return m_toolbar; }

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    QPointer<CDlgToolbar> m_toolbar;   // made at the first login with the right, kept for the run
};
