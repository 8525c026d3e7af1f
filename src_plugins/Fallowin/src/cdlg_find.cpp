/*
 * Drives a search window whose pages, search and patient data are supplied by others over the bus.
 * Selecting a tree item runs LeaveEntry and then EnterEntry, which swap the page and reset the
 * shared grid. Search and the arrow buttons set m_pageNumber and call Run, which has the page's
 * owner fill the grid and learns from the returned number whether another screen follows. The row
 * actions read the chosen patients back from the grid and send them on as bus messages. The
 * constructor has to build the controls before the tree, since selecting the first item already
 * uses the grid and the buttons.
 */
#include "cdlg_find.h"

#include "findrows.h"
#include "searchpictures.h"

#include "asktext.h"
#include "checkright.h"
#include "gridctrl.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kRightDataManager = 695;
constexpr int kGridId = 2000;
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 580;
constexpr int kTreeLeft = 5;
constexpr int kTreeWidth = 160;
constexpr int kPageAreaHeight = 130;
// Tree items carry an index into m_entries under this role.
constexpr int kEntryRole = Qt::UserRole;

} // namespace

// Works on its own copy of the entries, so the created flags set here describe this window only.
CDlg_Find::CDlg_Find(PFN_BUS_SEND busSend, const QList<SearchEntry> &entries, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_busSend(busSend)
    , m_entries(entries)
{
    setObjectName(QStringLiteral("CDlg_Find"));
    setWindowTitle(QStringLiteral("搜索"));
    setModal(false);
    resize(kClientWidth, kClientHeight);
    BuildControls();
    BuildTree();
    // Fires currentItemChanged, so the first page is already in place before the window is shown.
    if (QTreeWidgetItem *first = m_tree->topLevelItem(0))
        m_tree->setCurrentItem(first);
}

// The pages are their owners' objects: out of this window's widget tree
// before it goes, so that neither unload order frees one twice.
CDlg_Find::~CDlg_Find()
{
    for (SearchEntry &entry : m_entries) {
        // Only pages that were entered have been put into this window; the others were never
        // reparented. Qt deletes the children of a destroyed widget, so a page still attached
        // would go with it.
        if (entry.page && entry.created) {
            entry.page->hide();
            entry.page->setParent(nullptr);
        }
    }
}

void CDlg_Find::BuildControls()
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("pageTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setFixedWidth(kTreeWidth);
    // Leaving comes first: the old page is hidden and the grid emptied before the new page appears
    // and its owner is told.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
        LeaveEntry(previous);
        EnterEntry(current);
    });

    // As narrow as its arrow allows, as high as the tree.
    m_treeButton = new QPushButton(QStringLiteral("<"), this);
    m_treeButton->setObjectName(QStringLiteral("treeButton"));
    const QFontMetrics metrics = m_treeButton->fontMetrics();
    // Measured for the wider of the two arrows, so the width holds when the text changes: a 10
    // pixel arrow gives 18, a 4 pixel one gives the minimum of 14.
    m_treeButton->setFixedWidth(std::max(14, std::max(metrics.horizontalAdvance(QLatin1Char('<')),
                                                      metrics.horizontalAdvance(QLatin1Char('>'))) + 8));
    m_treeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_treeButton, &QPushButton::clicked, this, &CDlg_Find::ToggleTree);

    // The pages keep their owners' fixed layout inside the frame.
    m_pageArea = new QGroupBox(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    m_pageArea->setFixedHeight(kPageAreaHeight);
    auto *pages = new QVBoxLayout(m_pageArea);
    pages->setContentsMargins(5, 12, 5, 5);

    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kGridId);
    m_grid->setObjectName(QStringLiteral("searchGrid"));
    // Grid and manager are linked in both directions; the style below is set through the manager,
    // the rest on the grid.
    m_grid->SetGridMgr(&m_gridMgr);
    m_gridMgr.SetGridCtrl(m_grid);
    m_grid->SetHeaderSort(true);
    m_gridMgr.SetGridStyle(2);
    m_grid->SetFixedRowCount(1);
    m_grid->SetEditable(false);
    m_grid->SetListMode(true);
    connect(m_grid, &CGridCtrl::notify, this, &CDlg_Find::OnGridNotice);

    auto *bottom = new QHBoxLayout;
    m_selectAll = new QCheckBox(QStringLiteral("全选"), this);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    bottom->addWidget(m_selectAll);
    // clicked, unlike toggled, is not emitted by setChecked, so the reset in LeaveEntry does not
    // run TickAll.
    connect(m_selectAll, &QCheckBox::clicked, this, &CDlg_Find::TickAll);

    connect(AddButton(bottom, QStringLiteral("发送短信"), "sendSms", 75), &QPushButton::clicked, this, &CDlg_Find::SendMessages);
    connect(AddButton(bottom, QStringLiteral("导出数据"), "exportPatients", 75), &QPushButton::clicked, this, &CDlg_Find::ExportPatients);
    connect(AddButton(bottom, QStringLiteral("导出EXCEL"), "exportExcel", 80), &QPushButton::clicked, this, &CDlg_Find::ExportExcel);
    bottom->addSpacing(15);
    m_previous = AddButton(bottom, QStringLiteral("<-"), "previousScreen", 40);
    m_screenLabel = new QLabel(QStringLiteral("第1页"), this);
    m_screenLabel->setObjectName(QStringLiteral("screenLabel"));
    m_screenLabel->setAlignment(Qt::AlignCenter);
    m_screenLabel->setMinimumWidth(60);
    QSizePolicy keepRoom = m_screenLabel->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);   // the arrows stay put when the page number shows
    m_screenLabel->setSizePolicy(keepRoom);
    m_screenLabel->hide();
    bottom->addWidget(m_screenLabel);
    m_next = AddButton(bottom, QStringLiteral("->"), "nextScreen", 40);
    // There is nothing to page through until Run has set both buttons from a result.
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    connect(m_previous, &QPushButton::clicked, this, &CDlg_Find::PreviousScreen);
    connect(m_next, &QPushButton::clicked, this, &CDlg_Find::NextScreen);
    bottom->addStretch();
    QPushButton *search = AddButton(bottom, QStringLiteral("搜索"), "search", 75);
    // The only default button, so Enter starts a search.
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &CDlg_Find::Search);
    // Hiding keeps the window with its pages and results for the next time it is shown.
    connect(AddButton(bottom, QStringLiteral("退出"), "quit", 75), &QPushButton::clicked, this, &QDialog::hide);

    auto *right = new QVBoxLayout;
    right->addWidget(m_pageArea);
    right->addWidget(m_grid, 1);
    right->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kTreeLeft, 5, 10, 10);
    layout->setSpacing(2);
    layout->addWidget(m_tree);
    layout->addWidget(m_treeButton);
    layout->addSpacing(3);
    layout->addLayout(right, 1);
}

QPushButton *CDlg_Find::AddButton(QHBoxLayout *row, const QString &text, const char *name, int width)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and one with the focus would
    // then take Enter away from the search button.
    button->setAutoDefault(false);
    button->setMinimumWidth(width);
    row->addWidget(button);
    return button;
}

void CDlg_Find::BuildTree()
{
    QIcon icon = SearchPictures::EntryIcon();
    // Qt uses the pixmap added for the Selected mode when the row is selected; its size matches
    // the tree's icon size.
    icon.addPixmap(SearchPictures::SelectedEntryIcon().pixmap(16, 16), QIcon::Selected);
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *item = new QTreeWidgetItem(m_tree, QStringList(m_entries[i].caption));
        item->setIcon(0, icon);
        // Must be set on each item: a missing value would read as 0 in EntryOf and point to the
        // first entry.
        item->setData(0, kEntryRole, i);
    }
}

// Returns null for no item or an index out of range. The pointer leads into m_entries, so that
// list must not grow or shrink while it is in use.
SearchEntry *CDlg_Find::EntryOf(QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    const int index = item->data(0, kEntryRole).toInt();
    return index >= 0 && index < m_entries.size() ? &m_entries[index] : nullptr;
}

// Gives the current entry's page only once it has been placed in the window, whether or not the
// window itself is visible.
QWidget *CDlg_Find::ShownPage()
{
    SearchEntry *entry = EntryOf(m_tree->currentItem());
    return entry && entry->created ? entry->page.data() : nullptr;
}

// Sent on showing and on hiding alike, and the message carries nothing that tells the two apart.
void CDlg_Find::TellShown()
{
    if (QWidget *page = ShownPage())
        BusSend<PM_SEARCH_PAGE_SHOWN>(m_busSend, 0, page);
}

// A new entry starts from an empty grid on its first screen.
void CDlg_Find::LeaveEntry(QTreeWidgetItem *previous)
{
    // previous is null for the first selection; the reset below still runs then.
    if (SearchEntry *entry = EntryOf(previous); entry && entry->created && entry->page)
        entry->page->hide();
    m_grid->DeleteAllItems();
    m_grid->Refresh();
    m_pageNumber = 0;
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    m_screenLabel->hide();
    m_selectAll->setChecked(false);
}

// The first visit moves the page into the frame and sends no message; later visits only show it
// again and tell the owner.
void CDlg_Find::EnterEntry(QTreeWidgetItem *current)
{
    SearchEntry *entry = EntryOf(current);
    if (!entry || !entry->page)
        return;
    if (entry->created) {
        entry->page->show();
        BusSend<PM_SEARCH_PAGE_SHOWN>(m_busSend, 0, entry->page.data());
        return;
    }
    // Plain Qt::Widget flags make the page an embedded child even if it was created as a window.
    // setParent also hides it, hence the explicit show() below.
    entry->page->setParent(m_pageArea, Qt::Widget);
    m_pageArea->layout()->addWidget(entry->page);
    entry->page->show();
    entry->created = true;
}

void CDlg_Find::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window,
    // and are not passed on. On the first opening this is where the first page's owner is told.
    if (!event->spontaneous())
        TellShown();
}

void CDlg_Find::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        TellShown();
}

void CDlg_Find::Search()
{
    m_pageNumber = 0;
    Run();
}

// Sets no upper limit itself; Run disables the button when the owner reports the last screen.
void CDlg_Find::NextScreen()
{
    ++m_pageNumber;
    Run();
}

void CDlg_Find::PreviousScreen()
{
    if (m_pageNumber > 0)
        --m_pageNumber;
    Run();
}

// The owner fills the grid and lowers the number when that screen was its last.
void CDlg_Find::Run()
{
    m_grid->DeleteAllItems();
    QTreeWidgetItem *item = m_tree->currentItem();
    SearchEntry *entry = EntryOf(item);
    if (!entry) {
        m_grid->Refresh();
        return;
    }
    // A copy goes to the owner, so m_pageNumber stays as it is whatever comes back. With
    // m_pageNumber 2 the label reads 第3页; if screen returns as 2, "next" is enabled, if as 1, it
    // is disabled.
    int screen = m_pageNumber;
    m_screenLabel->setText(QStringLiteral("第%1页").arg(screen + 1));
    m_screenLabel->show();
    BusSend<PM_SEARCH_RUN_PAGE>(m_busSend, entry->page.data(), &screen);
    m_next->setEnabled(screen == m_pageNumber);
    m_previous->setEnabled(m_pageNumber > 0);
    m_grid->Refresh();
}

void CDlg_Find::ToggleTree()
{
    m_treeShown = !m_treeShown;
    m_tree->setVisible(m_treeShown);
    m_treeButton->setText(m_treeShown ? QStringLiteral("<") : QStringLiteral(">"));
}

void CDlg_Find::TickAll(bool ticked)
{
    FindRows::TickAll(*m_grid, ticked);
}

// The compose window checks its own right.
void CDlg_Find::SendMessages()
{
    // Patients without a mobile number or who refuse messages are skipped silently; the others get
    // one compose message each.
    for (const QString &id : FindRows::Chosen(*m_grid)) {
        const QString mobile = AskText<PM_PATIENT_GET_MOBILE>(m_busSend, id);
        if (mobile.isEmpty())
            continue;
        bool refuses = false;
        const QByteArray key = id.toUtf8();
        BusSend<PM_PATIENT_REFUSES_SMS>(m_busSend, key.constData(), &refuses);
        if (refuses)
            continue;
        const QByteArray salutation = AskText<PM_PATIENT_GET_SALUTATION>(m_busSend, id).toUtf8();
        const QByteArray name = AskText<PM_PATIENT_GET_NAME>(m_busSend, id).toUtf8();
        // The recipient holds bare pointers, so the byte arrays behind them must be named locals
        // that live until BusSend returns.
        const QByteArray mobileText = mobile.toUtf8();
        const SMS_RECIPIENT recipient{name.constData(), mobileText.constData()};
        BusSend<PM_SMS_COMPOSE>(m_busSend, &recipient, salutation.constData());
    }
}

void CDlg_Find::ExportPatients()
{
    // The right is checked before the selection, so a user without it never gets the hint to
    // choose a record.
    if (!CheckRight(m_busSend, kRightDataManager, true))
        return;
    const QStringList ids = FindRows::Chosen(*m_grid);
    if (ids.isEmpty()) {
        ShowMessageBox(QStringLiteral("请至少选择一条记录！"), QString());
        return;
    }
    BusSend<PM_TABLE_EXPORT_PATIENTS>(m_busSend, &ids, 0);
}

void CDlg_Find::ExportExcel()
{
    m_gridMgr.ExportToExcel();
}

void CDlg_Find::OnGridNotice(const NM_GRIDVIEW &nm)
{
    if (nm.code != GVN_SELCHANGED || !m_tree->currentItem())
        return;
    // A row without a patient id selects nobody, so the current patient is left unchanged.
    const QString patient = FindRows::PatientOf(*m_grid, nm.iRow);
    if (patient.isEmpty())
        return;
    const QByteArray id = patient.toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_busSend, id.constData(), 0);
}
