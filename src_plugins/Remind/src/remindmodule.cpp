/*
 * Ties the reminder window's life to the user's session. Host start loads the default tab name and
 * registers the right, login adds the menu button and may open the window, and logout destroys the
 * window and empties the tab list. Showing the window goes through Window(), which builds it on
 * demand from the names registered so far.
 */
#include "remindmodule.h"
#include "hostwindow.h"

#include "cdlgpop.h"

#include "checkright.h"
#include "configxml.h"
#include "navbutton.h"
#include "trace.h"

#include <QApplication>
#include <QPainterPath>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kRightGroup = 6;
constexpr uint16_t kMenuGroup = 3;

// The menu button's picture: a bell.
QPixmap BellPicture()
{
    QPixmap pixmap(32, 32);
    // A new QPixmap holds undefined pixels, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(140, 90, 10), 1.2));
    p.setBrush(QColor(245, 190, 50));
    QPainterPath bell;
    bell.moveTo(6, 24);
    // The two curves mirror each other about x = 16: the left rim at 6 answers the right at 26,
    // and control point 10 answers 22. The clapper, centred at y = 27 with radius 2.5, starts at
    // 24.5, just under the rim at 24.
    bell.cubicTo(10, 20, 8, 6, 16, 5);
    bell.cubicTo(24, 6, 22, 20, 26, 24);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(16, 27), 2.5, 2.5);
    return pixmap;
}

} // namespace

CRemindModule::CRemindModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
    Trace("REMIND.DLL Initializing!\n");
}

CRemindModule::~CRemindModule()
{
    // The window holds a reference to m_tabs, so it must go before the members do. If its parent
    // has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_window;
    Trace("REMIND.DLL Terminating!\n");
}

void CRemindModule::OnHostInit()
{
    ReadConfigValue(QStringLiteral("Remind"), QStringLiteral("DefaultString"), m_tabs.defaultName);
    const RIGHT_ITEM right{kRightRemind, "今日提醒", kRightGroup, "管理功能"};
    ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
}

// The window opened here is built, and so filled, once.
void CRemindModule::OnUserLogin()
{
    AddButton();
    if (!CheckRight(m_busSend, kRightRemind, false))
        return;
    Window().showNormal();
}

void CRemindModule::AddButton()
{
    if (!OffersNavEntry(m_busSend, kRightRemind))
        return;
    // The owner and command given here are what OnHostCommand compares with; the picture travels
    // separately, so bitmap stays null.
    const NAV_ITEM button{.text = "今日提醒", .tooltip = "预约、回访、库存、药品等信息的提醒！", .bitmap = nullptr,
                          .owner = m_self, .group = kMenuGroup, .command = kCommandOpen};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, BellPicture());
}

// The tabs refer to the names, so the window goes first.
void CRemindModule::OnUserLogout()
{
    delete m_window;
    // RegisterTab appends without looking for duplicates, so names left over would show twice
    // after the next login. The default name is kept.
    m_tabs.names.clear();
}

void CRemindModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self || command != kCommandOpen || !CheckRight(m_busSend, kRightRemind, true))
        return;
    // Must be read before Window(), which sets m_window. A new window has filled itself in its
    // constructor, so only one that already existed is refreshed.
    const bool built = !m_window.isNull();
    Window().showNormal();
    if (built)
        m_window->Refresh();
}

void CRemindModule::RegisterTab(const char *name)
{
    if (name)
        m_tabs.names.append(QByteArray(name));
}

CDlgPop &CRemindModule::Window()
{
    if (!m_window)
        m_window = new CDlgPop(m_busSend, m_tabs, HostWindow::Main());
    return *m_window;
}
