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
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

constexpr int kRightDataManager = 695;
constexpr int kGridId = 2000;
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 580;
constexpr int kTreeLeft = 5;
constexpr int kTreeWidth = 160;
constexpr int kButtonHeight = 25;
constexpr int kGridLeft = 25;   // beside the narrow tree button while the tree is hidden
constexpr int kEntryRole = Qt::UserRole;

} // namespace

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
    if (QTreeWidgetItem *first = m_tree->topLevelItem(0))
        m_tree->setCurrentItem(first);
}

// The pages are their owners' objects: out of this window's widget tree
// before it goes, so that neither unload order frees one twice.
CDlg_Find::~CDlg_Find()
{
    for (SearchEntry &entry : m_entries) {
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
    m_tree->setGeometry(kTreeLeft, 5, kTreeWidth, kClientHeight - 50);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
        LeaveEntry(previous);
        EnterEntry(current);
    });

    const int left = kGridLeft + kTreeWidth;
    m_treeButton = new QPushButton(QStringLiteral("<"), this);
    m_treeButton->setObjectName(QStringLiteral("treeButton"));
    m_treeButton->setGeometry(kTreeLeft + kTreeWidth + 2, 5, 14, kClientHeight - 50);
    connect(m_treeButton, &QPushButton::clicked, this, &CDlg_Find::ToggleTree);

    m_pageArea = new QGroupBox(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    m_pageArea->setGeometry(left, 5, kClientWidth - 10 - left, 130);
    m_pageRect = QRect(5, 12, m_pageArea->width() - 10, m_pageArea->height() - 17);

    m_grid = new CGridCtrl;
    const QRect frame = m_pageArea->geometry();
    m_grid->Create(QRect(QPoint(frame.left(), frame.bottom() + 5), QPoint(frame.right(), kClientHeight - 50)), this, kGridId);
    m_grid->setObjectName(QStringLiteral("searchGrid"));
    m_grid->SetGridMgr(&m_gridMgr);
    m_gridMgr.SetGridCtrl(m_grid);
    m_grid->SetHeaderSort(true);
    m_gridMgr.SetGridStyle(2);
    m_grid->SetFixedRowCount(1);
    m_grid->SetEditable(false);
    m_grid->SetListMode(true);
    connect(m_grid, &CGridCtrl::notify, this, &CDlg_Find::OnGridNotice);

    m_selectAll = new QCheckBox(QStringLiteral("全选"), this);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_selectAll->setGeometry(left, 0, 60, kButtonHeight);
    m_bottomRow << m_selectAll;
    connect(m_selectAll, &QCheckBox::clicked, this, &CDlg_Find::TickAll);

    connect(AddButton(QStringLiteral("发送短信"), "sendSms", left + 65, 75), &QPushButton::clicked, this, &CDlg_Find::SendMessages);
    connect(AddButton(QStringLiteral("导出数据"), "exportPatients", left + 145, 75), &QPushButton::clicked, this, &CDlg_Find::ExportPatients);
    connect(AddButton(QStringLiteral("导出EXCEL"), "exportExcel", left + 225, 80), &QPushButton::clicked, this, &CDlg_Find::ExportExcel);
    m_previous = AddButton(QStringLiteral("<-"), "previousScreen", left + 325, 40);
    m_screenLabel = new QLabel(QStringLiteral("第1页"), this);
    m_screenLabel->setObjectName(QStringLiteral("screenLabel"));
    m_screenLabel->setAlignment(Qt::AlignCenter);
    m_screenLabel->setGeometry(left + 370, 0, 60, kButtonHeight);
    m_screenLabel->hide();
    m_bottomRow << m_screenLabel;
    m_next = AddButton(QStringLiteral("->"), "nextScreen", left + 435, 40);
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    connect(m_previous, &QPushButton::clicked, this, &CDlg_Find::PreviousScreen);
    connect(m_next, &QPushButton::clicked, this, &CDlg_Find::NextScreen);
    QPushButton *search = AddButton(QStringLiteral("搜索"), "search", kClientWidth - 170, 75);
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &CDlg_Find::Search);
    connect(AddButton(QStringLiteral("退出"), "quit", kClientWidth - 90, 75), &QPushButton::clicked, this, &QDialog::hide);
    PlaceBottomRow(kClientHeight);
}

QPushButton *CDlg_Find::AddButton(const QString &text, const char *name, int x, int width)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setGeometry(x, 0, width, kButtonHeight);
    m_bottomRow << button;
    return button;
}

void CDlg_Find::PlaceBottomRow(int clientHeight)
{
    for (QWidget *control : std::as_const(m_bottomRow))
        control->move(control->x(), clientHeight - 10 - control->height());
}

void CDlg_Find::BuildTree()
{
    QIcon icon = SearchPictures::EntryIcon();
    icon.addPixmap(SearchPictures::SelectedEntryIcon().pixmap(16, 16), QIcon::Selected);
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *item = new QTreeWidgetItem(m_tree, QStringList(m_entries[i].caption));
        item->setIcon(0, icon);
        item->setData(0, kEntryRole, i);
    }
}

SearchEntry *CDlg_Find::EntryOf(QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    const int index = item->data(0, kEntryRole).toInt();
    return index >= 0 && index < m_entries.size() ? &m_entries[index] : nullptr;
}

QWidget *CDlg_Find::ShownPage()
{
    SearchEntry *entry = EntryOf(m_tree->currentItem());
    return entry && entry->created ? entry->page.data() : nullptr;
}

void CDlg_Find::TellShown()
{
    if (QWidget *page = ShownPage())
        BusSend<PM_SEARCH_PAGE_SHOWN>(m_busSend, 0, page);
}

// A new entry starts from an empty grid on its first screen.
void CDlg_Find::LeaveEntry(QTreeWidgetItem *previous)
{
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
    entry->page->setParent(m_pageArea, Qt::Widget);
    entry->page->setGeometry(m_pageRect);
    entry->page->show();
    entry->created = true;
}

void CDlg_Find::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        TellShown();
}

void CDlg_Find::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        TellShown();
}

void CDlg_Find::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int cx = event->size().width();
    const int cy = event->size().height();
    const int left = kGridLeft + (m_treeShown ? m_tree->width() : 0);
    m_grid->setGeometry(QRect(QPoint(left, m_grid->y()), QPoint(cx - 10, cy - 50)));
    PlaceBottomRow(cy);
}

void CDlg_Find::Search()
{
    m_pageNumber = 0;
    Run();
}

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
    const int w = m_tree->width();
    m_tree->setVisible(m_treeShown);
    m_treeButton->setText(m_treeShown ? QStringLiteral("<") : QStringLiteral(">"));
    m_treeButton->move(m_treeButton->x() + (m_treeShown ? w : -w), m_treeButton->y());
    QRect grid = m_grid->geometry();
    grid.setLeft(kGridLeft + (m_treeShown ? w : 0));
    m_grid->setGeometry(grid);
}

void CDlg_Find::TickAll(bool ticked)
{
    FindRows::TickAll(*m_grid, ticked);
}

// The compose window checks its own right.
void CDlg_Find::SendMessages()
{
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
        const QByteArray mobileText = mobile.toUtf8();
        const SMS_RECIPIENT recipient{name.constData(), mobileText.constData()};
        BusSend<PM_SMS_COMPOSE>(m_busSend, &recipient, salutation.constData());
    }
}

void CDlg_Find::ExportPatients()
{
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
    const QString patient = FindRows::PatientOf(*m_grid, nm.iRow);
    if (patient.isEmpty())
        return;
    const QByteArray id = patient.toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_busSend, id.constData(), 0);
}
