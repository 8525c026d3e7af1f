/*
 * Collects page entries as they are registered and hands the list to a search window built at the
 * first permitted opening. The menu-bar command and the bus message both end in Open, which checks
 * the right each time. The window is held through a QPointer, so one deleted elsewhere reads as
 * null in Open and Grid.
 */
#include "searchmodule.h"
#include "hostwindow.h"

#include "cdlg_find.h"
#include "searchpictures.h"

#include "checkright.h"
#include "navbutton.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

namespace {

constexpr int kRightGroup = 13;
constexpr uint16_t kMenuGroup = 2;   // the host's "常用功能"
constexpr char kSeparatorCaption[] = "----------------------";

} // namespace

CSearchModule::CSearchModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
}

// The window lets go of the pages before it goes (see CDlg_Find).
CSearchModule::~CSearchModule()
{
    // The pointer is null if the window was not built or is already gone, and deleting null does
    // nothing.
    delete m_window.data();
}

void CSearchModule::OnHostInit()
{
    const RIGHT_ITEM right{kRightSearch, "综合查询", kRightGroup, "查询"};
    BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
}

void CSearchModule::OnUserLogin()
{
    if (!OffersNavEntry(m_busSend, kRightSearch))
        return;
    const NAV_ITEM button{.text = "综合查询", .tooltip = "分类查询患者", .bitmap = nullptr,
                          .owner = m_self, .group = kMenuGroup, .command = kCommandOpen};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, SearchPictures::MenuButton());
}

void CSearchModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Another module's button may use command 1 too, so the owner has to match as well.
    if (owner == m_self && command == kCommandOpen)
        Open();
}

// An existing window keeps its page, grid and screen number.
void CSearchModule::Open()
{
    if (!CheckRight(m_busSend, kRightSearch, true))
        return;
    if (!m_window)
        m_window = new CDlg_Find(m_busSend, m_entries, HostWindow::Main());
    HostWindow::CentreOverMain(m_window);
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void CSearchModule::RegisterPage(const SEARCH_PAGE *page)
{
    if (!page)
        return;
    SearchEntry entry;
    // Copied here, so the caller's caption buffer need not outlive the call.
    entry.caption = QString::fromUtf8(page->caption ? page->caption : "");
    entry.page = page->page;
    // A null page makes a separator whatever its caption, and the dashed caption makes one even
    // with a page.
    entry.separator = !page->page || entry.caption == QLatin1String(kSeparatorCaption);
    m_entries.append(entry);
}

CGridCtrl *CSearchModule::Grid() const
{
    return m_window ? m_window->Grid() : nullptr;
}

void CSearchModule::AnswerGrid(CGridCtrl **grid)
{
    if (grid)
        *grid = Grid();
}
