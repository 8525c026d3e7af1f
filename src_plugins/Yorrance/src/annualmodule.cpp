/*
 * Registers the right with the host, adds a menu button at login and opens the chart dialog when
 * the host sends that button's command back. Kinds collect in m_kinds through RegisterKind, and
 * Open hands the list to the dialog, which keeps its own copy. A kind registered while the dialog
 * runs therefore appears only at the next opening. The right is asked for twice, at login for the
 * button and again in Open.
 */
#include "annualmodule.h"

#include "dlg_chart.h"

#include "checkright.h"
#include "hostwindow.h"
#include "navbutton.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kAnnualRightGroup = 10;
constexpr uint16_t kAnalysisMenuGroup = 6;   // the host's "经营分析"

std::function<void(CDlg_Chart *)> &AnnualOpenHook()
{
    // Created on first use and never deleted, so no destructor runs at program exit.
    static auto *hook = new std::function<void(CDlg_Chart *)>;
    return *hook;
}

// Three bars rising, the button of the menu bar.
QPixmap AnnualButtonPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(40, 70, 120));
    const QColor colours[] = {QColor(0, 192, 0), QColor(255, 153, 51), QColor(0, 0, 128)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        // Top and height move together, so each bar ends at y = 30 on the base line: 24 + 6, 16 +
        // 14, 8 + 22.
        p.drawRect(4 + i * 9, 24 - i * 8, 7, 6 + i * 8);
    }
    p.drawLine(2, 30, 30, 30);
    return pixmap;
}

} // namespace

CAnnualModule::CAnnualModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
}

void CAnnualModule::SetOpenHook(std::function<void(CDlg_Chart *)> hook)
{
    AnnualOpenHook() = std::move(hook);
}

void CAnnualModule::OnHostInit()
{
    const RIGHT_ITEM right{kRightAnnual, "年度统计", kAnnualRightGroup, "统计"};
    BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
}

void CAnnualModule::OnUserLogin()
{
    if (!OffersNavEntry(m_busSend, kRightAnnual))
        return;
    const NAV_ITEM button{.text = "年度统计", .tooltip = "年度统计", .bitmap = nullptr,
                          .owner = m_self, .group = kAnalysisMenuGroup, .command = kCommandOpen};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, AnnualButtonPicture());
}

void CAnnualModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command 1 is only meaningful together with its owner, as another module may use the same
    // number.
    if (owner == m_self && command == kCommandOpen)
        Open();
}

void CAnnualModule::Open()
{
    if (!CheckRight(m_busSend, kRightAnnual, true))
        return;
    CDlg_Chart dialog(m_busSend, m_kinds, QDate::currentDate(), HostWindow::Main());
    HostWindow::CentreOverMain(&dialog);
    // Must run before exec, which blocks until the dialog closes.
    if (AnnualOpenHook())
        AnnualOpenHook()(&dialog);
    dialog.exec();
}

void CAnnualModule::RegisterKind(const STAT_KIND *kind)
{
    if (!kind)
        return;
    const auto text = [](const char *value) { return QString::fromUtf8(value ? value : ""); };
    // Duplicates are not filtered: a kind registered twice is listed twice.
    m_kinds.append(AnnualKind{kind->kindId, kind->owner, text(kind->title), text(kind->xLabel), text(kind->unit)});
}
