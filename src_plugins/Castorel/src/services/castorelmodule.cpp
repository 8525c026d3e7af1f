#include "castorelmodule.h"

#include "baseview.h"
#include "checkright.h"
#include "dlgtoolbar.h"
#include "trace.h"

#include <QApplication>

CCastorelModule::CCastorelModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend), m_self(self)
{
    CBaseView::SetModuleBus(busSend);
}

CCastorelModule::~CCastorelModule()
{
    delete m_toolbar.data();
    CBaseView::SetModuleBus(nullptr);
}

void CCastorelModule::OnHostInit()
{
    const RIGHT_ITEM right{kRightReports, "报表中心", 10, "统计"};
    ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
}

// Later logins hand the same toolbar back, with the filter as the user left it.
void CCastorelModule::OnUserLogin()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !CheckRight(m_busSend, kRightReports, false))
        return;
    if (!m_toolbar)
        m_toolbar = new CDlgToolbar(m_busSend);
    PAGE_ITEM page{"报表中心", m_toolbar, nullptr, 0};
    char kind = PAGE_GROUP_TAB;
    ::BusSend<PM_UI_ADD_PAGE>(m_busSend, &page, &kind);
}

// The module has no menu buttons.
void CCastorelModule::OnHostCommand(int, MODULE_HANDLE) {}
