/*
 * Shows borrowed pages one at a time under a tab bar. ShowTab swaps the visible page and, on its
 * first showing, takes it under m_content, listens for its changes and fills it. OK and Apply both
 * go through ApplyPages, which stops at the first page that refuses, so the sheet closes only when
 * the filled pages all accept. The destructor hands the pages back.
 */
#include "dlg_syscfg.h"

#include "settingspage.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

CDlg_SysCfg::CDlg_SysCfg(bool system, const QList<CSettingsPage *> &pages)
    : QDialog(nullptr), m_tabs(new QTabBar(this)), m_content(new QWidget(this)),
      m_contentLayout(new QVBoxLayout(m_content))
{
    setWindowTitle(QString::fromUtf8(system ? "系统配置" : "本地配置"));
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(QString::fromUtf8("应用"), QDialogButtonBox::ApplyRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlg_SysCfg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlg_SysCfg::reject);
    connect(m_apply, &QPushButton::clicked, this, &CDlg_SysCfg::Apply);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_content, 1);
    layout->addWidget(buttons);

    // The sheet opens with the room of its largest page: it never grows on
    // a tab switch, and no page is squeezed.
    QSize room;
    for (CSettingsPage *page : pages) {
        m_pages.append(page);
        m_tabs->addTab(page->windowTitle());
        room = room.expandedTo(page->minimumSize()).expandedTo(page->minimumSizeHint());
    }
    m_content->setMinimumSize(room);
    connect(m_tabs, &QTabBar::currentChanged, this, &CDlg_SysCfg::ShowTab);
    // The tabs were added before the signal was connected, so the first page needs this call.
    // Without pages the index is -1 and nothing is shown.
    ShowTab(m_tabs->currentIndex());
    // Apply starts disabled, whatever the first page did while it filled itself.
    m_apply->setEnabled(false);
}

CDlg_SysCfg::~CDlg_SysCfg()
{
    // The pages outlive the sheet.
    for (const QPointer<CSettingsPage> &page : std::as_const(m_pages)) {
        // A page still under m_content would be deleted with it by Qt's parent ownership. A page
        // its module has deleted meanwhile reads as null here.
        if (page && page->parent() == m_content) {
            page->hide();
            page->setParent(nullptr);
        }
    }
}

void CDlg_SysCfg::ShowTab(int index)
{
    if (m_current) {
        m_current->hide();
        m_contentLayout->removeWidget(m_current);
    }
    m_current = index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
    if (!m_current)
        return;
    CSettingsPage *page = m_current;
    // A page that stands under two tabs is filled and connected once, and so saved once too.
    if (!m_loaded.contains(page)) {
        m_loaded.append(page);
        connect(page, &CSettingsPage::Modified, this, [this] { m_apply->setEnabled(true); });
        page->setParent(m_content);
        page->Load();
    }
    m_contentLayout->addWidget(page);
    page->show();
}

bool CDlg_SysCfg::ApplyPages()
{
    // Runs in the order the pages were first shown. Pages ahead of a refusing one are already
    // saved and stay saved.
    for (CSettingsPage *page : std::as_const(m_loaded)) {
        if (page->OnApply())
            continue;
        // The page said why; show it and stay open.
        const int index = m_pages.indexOf(page);
        if (index >= 0)
            m_tabs->setCurrentIndex(index);
        return false;
    }
    return true;
}

void CDlg_SysCfg::Apply()
{
    if (ApplyPages())
        m_apply->setEnabled(false);
}

void CDlg_SysCfg::accept()
{
    if (ApplyPages())
        QDialog::accept();
}
