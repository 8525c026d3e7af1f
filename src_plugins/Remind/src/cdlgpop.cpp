/*
 * Sets a tab bar over a single grid and moves data between that grid and the bus. The selected
 * tab's name goes out together with the grid in PM_REMIND_FILL_TAB, and a change of row comes back
 * as a grid notice that goes out as PM_PATIENT_SELECT. Refresh empties the grid before asking for
 * a fill, while a tab change asks straight away. The default tab name sits in a structure shared
 * by reference with the module: building the tabs reads it and OnSetDefault changes it.
 */
#include "cdlgpop.h"

#include "configxml.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kGridId = 3003;
constexpr int kExtraCellWidth = 25;
constexpr int kEmptyHeaderHeight = 10;

} // namespace

CDlgPop::CDlgPop(PFN_BUS_SEND busSend, RemindTabs &tabs, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_tabs(tabs)
{
    setObjectName(QStringLiteral("remindWindow"));
    setWindowTitle(QStringLiteral("今日提醒"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(610, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 10);
    BuildTabs();
    BuildGrid();
    layout->addWidget(m_tabBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(BuildButtons());
    // Connected only after the tabs are built, since adding or selecting a tab emits
    // currentChanged and would ask for a fill while m_grid is still null. Refresh below does the
    // first fill instead.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this] { FillSelectedTab(); });
    Refresh();
}

// The last tab named as the default ends selected; else the first.
void CDlgPop::BuildTabs()
{
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("tabs"));
    m_tabBar->setShape(QTabBar::RoundedNorth);
    m_tabBar->setExpanding(false);
    for (const QByteArray &name : m_tabs.names) {
        const int index = m_tabBar->addTab(QString::fromUtf8(name));
        // The tab keeps the name's original bytes, so the fill message carries exactly what was
        // registered and not the displayed text converted back.
        m_tabBar->setTabData(index, name);
        if (QString::fromUtf8(name) == m_tabs.defaultName)
            m_tabBar->setCurrentIndex(index);
    }
}

void CDlgPop::BuildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kGridId);
    m_grid->setObjectName(QStringLiteral("grid"));
    ListGrid::SetLook(m_grid, &m_mgr);
    m_grid->SetDefCellWidth(m_grid->GetDefCellWidth() + kExtraCellWidth);
    connect(m_grid, &CGridCtrl::notify, this, &CDlgPop::OnGridNotice);
}

QWidget *CDlgPop::BuildButtons()
{
    auto *strip = new QWidget(this);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    const struct {
        const char *caption;
        const char *name;
        std::function<void()> action;
    } buttons[] = {
        {"导出excel", "export", [this] { m_mgr.ExportToExcel(); }},
        {"打印", "print", [this] { m_grid->Print(); }},
        {"设为默认提醒", "setDefault", [this] { OnSetDefault(); }},
        {"退出", "exit", [this] { hide(); }},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), strip);
        button->setObjectName(QLatin1String(b.name));
        // Push buttons in a QDialog are auto-default, so without this Enter could trigger an
        // export or a print.
        button->setAutoDefault(false);
        // connect copies the action, so it outlives the local array.
        connect(button, &QPushButton::clicked, this, b.action);
        row->addWidget(button);
    }
    return strip;
}

void CDlgPop::Refresh()
{
    EmptyGrid();
    FillSelectedTab();
}

// The owners cannot rely on this: a tab change sends without it.
void CDlgPop::EmptyGrid()
{
    m_grid->DeleteAllItems();
    m_grid->SetFixedRowCount(1);
    m_grid->SetRowCount(1);
    m_grid->SetRowHeight(0, kEmptyHeaderHeight);
}

void CDlgPop::FillSelectedTab()
{
    // The index is -1 when no tab was registered; after Refresh the grid then stays at its bare
    // header row.
    if (m_tabBar->currentIndex() < 0)
        return;
    // This local copy keeps the bytes behind constData alive during the send.
    const QByteArray name = m_tabBar->tabData(m_tabBar->currentIndex()).toByteArray();
    ::BusSend<PM_REMIND_FILL_TAB>(m_busSend, m_grid, name.constData());
    m_grid->Refresh();
}

// The owner keeps each data row's patient id as the name of its first cell.
void CDlgPop::OnGridNotice(const NM_GRIDVIEW &nm)
{
    // Row 0 is the header, so data rows start at 1.
    if (nm.code != LVN_ITEMCHANGED || nm.iRow < 1)
        return;
    const QByteArray patient = m_grid->GetCellName(nm.iRow, 0).toUtf8();
    if (patient.isEmpty())
        return;
    ::BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
    m_grid->Refresh();
}

QString CDlgPop::SelectedName() const
{
    const int index = m_tabBar->currentIndex();
    // Null stands for no selected tab, and OnSetDefault tests for exactly that.
    return index < 0 ? QString() : QString::fromUtf8(m_tabBar->tabData(index).toByteArray());
}

// A failed write goes unsaid; the new default holds in memory all the same.
void CDlgPop::OnSetDefault()
{
    const QString name = SelectedName();
    if (name.isNull())
        return;
    if (!AskYesNo(QStringLiteral("确定要将今日提醒默认显示页设为【%1】吗？").arg(name), QStringLiteral("默认提醒设置")))
        return;
    // Compared after the question, so confirming the present default ends here without a write to
    // the configuration.
    if (name == m_tabs.defaultName)
        return;
    // Changes the module's own structure, so a window built after the next login opens on this tab
    // too.
    m_tabs.defaultName = name;
    WriteConfigValues(QStringLiteral("Remind"), {{QStringLiteral("DefaultString"), name}});
}
