/*
 * Leads the user from a menu button to a settings sheet. The rights are registered at host start,
 * the buttons are added at login, and a button's command comes back through OnHostCommand to
 * OnOpen, which checks the right before a sheet is built. Pages registered by other modules wait
 * in two lists, as plain pointers this class does not own, until Open passes one list to a modal
 * sheet.
 */
#include "settingsheets.h"

#include "checkright.h"
#include "configpage.h"
#include "dlg_syscfg.h"
#include "navbutton.h"

#include <QPainter>
#include <QPixmap>

namespace {

enum Command { CommandLocal = 1, CommandSystem = 2 };
constexpr int kRightLocal = 650;
constexpr int kRightSystem = 651;
constexpr int kRightGroup = 14;
const char kLocalSheet[] = "本地配置";
const char kSystemSheet[] = "系统配置";
const char kGroupName[] = "设置";

void RegisterRight(PFN_BUS_SEND busSend, int id, const char *name)
{
    RIGHT_ITEM right{id, name, kRightGroup, kGroupName};
    BusSend<PM_RIGHT_REGISTER>(busSend, &right, 0);
}

// The button picture: a gear.
QPixmap SettingsPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 110, 140));
    // Eight teeth at 45 degrees make a full turn, so the painter ends as it began. Each tooth
    // spans 14 to 8 from the centre and overlaps the body of radius 10 by 2, which leaves no gap.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-2.5, -14, 5, 6));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 10, 10);
    p.setBrush(QColor(230, 236, 245));
    p.drawEllipse(QPointF(0, 0), 4, 4);
    return pixmap;
}

} // namespace

CSettingSheets::CSettingSheets(PFN_BUS_SEND busSend, MODULE_HANDLE self) : m_busSend(busSend), m_self(self)
{
}

// Defaulted here because unique_ptr needs the complete CConfigPage to delete it, and the header
// only declares that class.
CSettingSheets::~CSettingSheets() = default;

void CSettingSheets::OnHostInit()
{
    RegisterRight(m_busSend, kRightLocal, kLocalSheet);
    RegisterRight(m_busSend, kRightSystem, kSystemSheet);
}

void CSettingSheets::OnUserLogin()
{
    const QPixmap picture = SettingsPicture();
    if (OffersNavEntry(m_busSend, kRightLocal))
        AddNavButton(m_busSend, NAV_BAR_MENU, {kLocalSheet, kLocalSheet, nullptr, m_self, 1, CommandLocal}, picture);
    if (OffersNavEntry(m_busSend, kRightSystem))
        AddNavButton(m_busSend, NAV_BAR_MENU, {kSystemSheet, kSystemSheet, nullptr, m_self, 1, CommandSystem}, picture);
}

void CSettingSheets::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // The command numbers 1 and 2 mean something only together with this module's handle; another
    // module may use the same ones.
    if (owner != m_self)
        return;
    if (command == CommandLocal)
        OnOpen(false, false);
    else if (command == CommandSystem)
        OnOpen(true, false);
}

void CSettingSheets::OnOpen(bool system, bool noRightCheck)
{
    if (noRightCheck) {
        Open(false);
        return;
    }
    if (CheckRight(m_busSend, system ? kRightSystem : kRightLocal, true))
        Open(system);
}

void CSettingSheets::OnAddPage(CSettingsPage *page, bool system)
{
    if (page)
        (system ? m_systemPages : m_localPages).append(page);
}

QList<CSettingsPage *> CSettingSheets::SheetPages(bool system)
{
    if (!system)
        return m_localPages;
    // One page serves every later system sheet. That works because the sheet's destructor gives it
    // back instead of deleting it.
    if (!m_otherPage)
        m_otherPage = std::make_unique<CConfigPage>(m_busSend);
    return m_systemPages + QList<CSettingsPage *>{m_otherPage.get()};
}

void CSettingSheets::Open(bool system)
{
    CDlg_SysCfg sheet(system, SheetPages(system));
    sheet.exec();
}
