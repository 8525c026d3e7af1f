// The stock query view: controls, filters, the stock list and its following
// of other workstations' item changes. The date-bound tabs are in
// cstoreform_ledger.cpp.
#include "cstoreform.h"
#include "cdlgbatchview.h"
#include "cdlghistory.h"

#include "checkright.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "nettleby.h"
#include "olbrecht.h"
#include "pindlow.h"
#include "storeasks.h"
#include "storeformat.h"
#include "storemenu.h"
#include "storemodule.h"
#include "storenetrecords.h"
#include "trace.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Fills one shared grid with the stock list or with a tab's dated figures. Controls are built at
// construction, but data is loaded on the first show. Filter changes end in Refresh, which rereads
// the settings, rights and category names before it fills rows; RefreshStock works from the item
// cache, the other tabs from a date range. Quick-search ids take precedence over the category. On
// the stock list, OnNetRecord patches single rows and the total instead of refilling.
constexpr int kRightMoney = 415;
constexpr int kGridId = 3000;
constexpr int kSearchId = 4000;
constexpr int kCategoryComboId = 1062;
constexpr int kMaxTreeDepth = 32;
const QColor kLowStockColour(180, 250, 250);
const QColor kTextColour(29, 83, 129);

// The values are grid column indexes, and the last one is their count, 11. A new column goes
// before it and must fit the header's order.
enum StockColumn { kCode, kCategory, kName, kStoreFormSize, kInPrice, kStoreFormQuantity, kPlant, kMin, kAverage, kValue, kNote, kStockColumns };

struct TabDef {
    const char *text;
    int type;
};
// The type is stored with its tab, so the order on screen is free: the fifth tab has type 6, the
// sixth type 4.
const TabDef kTabs[] = {{"库存信息", 0}, {"入库信息", 1}, {"出库信息", 2}, {"领用退库", 3}, {"退回厂商", 6},
                        {"库损信息", 4}, {"盘库信息", 5}, {"库存统计", 12}, {"领用人统计", 13}};

// Shared by all views of this class; while it is empty, a double click opens the real dialogs.
CStoreForm::ItemOpener &Opener()
{
    static CStoreForm::ItemOpener opener;
    return opener;
}

// An item at exactly its minimum is not low: with a minimum of 10, a stock of 10 passes and 9.5 is
// low. The margin absorbs rounding in the stored doubles.
bool IsLow(const StockItem &item)
{
    return item->GetMin() - item->GetQuantity() > 0.0001;
}

// The low-stock sign beside its switch.
QPixmap LowStockPicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(kLowStockColour);
    QPainter p(&pixmap);
    p.setPen(kTextColour);
    p.drawRect(0, 0, 15, 15);
    return pixmap;
}

} // namespace

void CStoreForm::SetItemOpener(ItemOpener opener)
{
    Opener() = std::move(opener);
}

CStoreForm::CStoreForm(QWidget *parent)
    : CStoreForm(StoreContext{CStoreModule::Instance()->BusSend(), CStoreModule::Instance()->Cache(), nullptr}, parent)
{
}

CStoreForm::CStoreForm(const StoreContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("库存查询"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::WindowText, kTextColour);
    colours.setColor(QPalette::Text, kTextColour);
    colours.setColor(QPalette::ButtonText, kTextColour);
    setPalette(colours);
    setAutoFillBackground(true);
    BuildControls();
}

CStoreForm::~CStoreForm()
{
    // The manager is created without a parent, so nothing else here deletes it; the widgets go
    // with the form as its children.
    delete m_mgr;
}

void CStoreForm::BuildControls()
{
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    m_search = new CPindlow(this);
    if (!m_search->Create(QRect(0, 0, 80, 20), this, kSearchId))
        Trace("FAILE to Create Pindlow!\n");
    m_search->setMinimumWidth(80);
    m_fuzzy = new QPushButton(QStringLiteral("模糊查询"), this);
    m_start = new QDateEdit(this);
    m_end = new QDateEdit(this);
    for (QDateEdit *picker : {m_start, m_end}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setMinimumWidth(110);
    }
    m_refresh = new QPushButton(QStringLiteral("刷新"), this);
    m_categories = new Nettleby(this);
    m_categories->SubclassDlgItem(kCategoryComboId, this);
    m_categories->setMinimumWidth(170);
    m_lowStock = new QComboBox(this);
    m_lowStock->addItems({QStringLiteral("全部"), QStringLiteral("偏少物品")});
    m_lowPicture = new QLabel(this);
    m_lowPicture->setPixmap(LowStockPicture());
    m_lowText = label("库存偏少");
    m_statMode = new QComboBox(this);
    m_statMode->addItems({QStringLiteral("数量统计"), QStringLiteral("数量、金额统计")});
    m_recipients = new QListWidget(this);
    m_recipients->setFixedSize(130, 72);
    m_export = new QPushButton(QStringLiteral("导出Excel"), this);
    m_domain = new QComboBox(this);
    m_domain->setMinimumWidth(100);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("1195"));

    // Captions above the search and the category; the tab's own controls
    // (low-stock switch, statistic mode, recipient list) share one place.
    auto *filters = new QGridLayout;
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(label("物品快捷查询"), 0, 0, 1, 2);
    filters->addWidget(m_search, 1, 0);
    filters->addWidget(m_fuzzy, 1, 1);
    filters->addWidget(m_start, 1, 2);
    filters->addWidget(label("到"), 1, 3);
    filters->addWidget(m_end, 1, 4);
    filters->addWidget(m_refresh, 1, 5);
    filters->addWidget(label("物品类别"), 0, 6);
    filters->addWidget(m_categories, 1, 6);
    auto *tabControls = new QHBoxLayout;
    tabControls->addWidget(m_lowStock);
    tabControls->addWidget(m_lowPicture);
    tabControls->addWidget(m_lowText);
    tabControls->addWidget(m_statMode);
    filters->addLayout(tabControls, 1, 7);
    filters->addWidget(m_recipients, 0, 8, 3, 1, Qt::AlignTop);
    filters->setColumnStretch(9, 1);
    filters->addWidget(m_export, 1, 10);
    filters->addWidget(label("域"), 1, 11);
    filters->addWidget(m_domain, 1, 12);

    m_grid = new CGridCtrl(1, kStockColumns, 1, 0);
    m_mgr = new CGridMgr;
    m_grid->Create(QRect(10, 80, 510, 320), this, kGridId);
    m_grid->setObjectName(QString::number(kGridId));
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    // Each tab fills in its own header.
    ListGrid::SetLook(m_grid, m_mgr);
    m_grid->SetHeaderSort(true);

    m_tabs = new QTabBar(this);
    m_tabs->setFont(QFont());
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 68px; height: 21px; }"));
    m_tabs->setExpanding(false);
    for (const TabDef &tab : kTabs)
        m_tabs->setTabData(m_tabs->addTab(QString::fromUtf8(tab.text)), tab.type);
    m_tabs->setCurrentIndex(0);
    // All nine tabs stay in sight; the status text follows them.
    m_tabs->setMinimumWidth(m_tabs->sizeHint().width());
    auto *tabRow = new QHBoxLayout;
    tabRow->addWidget(m_tabs);
    tabRow->addSpacing(12);
    tabRow->addWidget(m_status, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 0);
    layout->addLayout(filters);
    layout->addLayout(tabRow);
    layout->addWidget(m_grid, 1);

    // Connected after the tabs and combo boxes are filled. The first tab added becomes current and
    // would otherwise start a refresh while the form is still being built.
    connect(m_tabs, &QTabBar::currentChanged, this, &CStoreForm::OnTabChanged);
    connect(m_refresh, &QPushButton::clicked, this, &CStoreForm::Refresh);
    connect(m_lowStock, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(m_statMode, &QComboBox::currentIndexChanged, this, &CStoreForm::OnStatisticModeChanged);
    connect(m_categories, &Nettleby::notify, this, [this](int, int code) {
        if (code == Nettleby::PickedCode)
            OnCategoryPicked();
    });
    // This follows the text itself, next to the pick below, because emptying the box is how the
    // user ends a quick search.
    connect(m_search, &QLineEdit::textChanged, this, &CStoreForm::OnSearchTextChanged);
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &id) { OnSearchPicked(id); });
    connect(m_fuzzy, &QPushButton::clicked, this, &CStoreForm::OnFuzzySearch);
    connect(m_export, &QPushButton::clicked, this, [this] { m_mgr->ExportToExcel(); });
    connect(m_recipients, &QListWidget::currentRowChanged, this, [this] { OnRecipientChanged(); });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnGridDblClk(nm.iRow, nm.iColumn);
    });
}

void CStoreForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come each time the view reappears; the flag lets only the first one load.
    if (!m_initialised)
        OnInitialUpdate();
}

void CStoreForm::OnInitialUpdate()
{
    if (m_initialised)
        return;
    // Set before the work, so that a show event or second call arriving meanwhile does not fill
    // the search list and the tree twice.
    m_initialised = true;
    const QDate today = QDate::currentDate();
    m_end->setDate(today);
    // The period begins as the current month so far: on 17 May it runs from 1 to 17 May.
    m_start->setDate(QDate(today.year(), today.month(), 1));

    m_search->SetNumOfReturn(6);
    m_search->SetListHeightWidth(300, 480);
    m_search->SetWidthString(QStringLiteral("180|50|90|160"));
    m_search->SetSearchOrder(QStringLiteral("5|1|4|3"));
    FillSearch();

    QStandardItem *root = m_categories->AddString(QStringLiteral("全部"));
    // Zero marks the root as no category; FillCategories numbers the real ones from 1.
    m_categories->SetItemData(root, 0);
    FillCategories(root, QString(), 0);
    m_categories->ExpandBranch(root);
    m_categories->GetTree()->expandAll();
    m_categories->SelectString(QString::fromUtf8(Nettleby::RootString));

    // Without the blockers, resetting either box could start a refresh of its own before the
    // header is built. They hold until the end of the method, and the one call below does the
    // filling.
    QSignalBlocker lowBlock(m_lowStock), modeBlock(m_statMode);
    m_lowStock->setCurrentIndex(0);
    m_statMode->setCurrentIndex(0);
    BuildHeader();
    Refresh();
}

// Needs the precision read by BeginRefresh, which therefore has to run before. The id must stay
// the sixth field: OnNetRecord gives that number when it replaces an entry, and a picked entry
// comes back as an item id.
QString CStoreForm::SearchEntry(const StockItem &item)
{
    if (item->GetSpell().isEmpty())
        item->SetSpell(COlbrecht::C2E(item->GetName()));
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(item->GetName(), Quantity(item->GetQuantity()), m_context.cache.GetCategoryName(item->GetClass()),
             item->GetSize(), item->GetSpell(), item->GetId());
}

void CStoreForm::FillSearch()
{
    // Called for the precision alone, as the entries contain formatted quantities.
    BeginRefresh();
    // Makes a repeated fill replace the entries instead of doubling them.
    m_search->RemoveAll();
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        if (item->GetBShow())
            m_search->AddString(SearchEntry(item));
    }
}

// Hidden categories are left out with everything below them; the depth
// bound keeps a damaged tree from looping.
void CStoreForm::FillCategories(QStandardItem *parent, const QString &parentId, int depth)
{
    if (depth > kMaxTreeDepth)
        return;
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        // The last test skips a category that names itself as parent, which would otherwise nest
        // in itself down to the depth bound. It also skips one with an empty id at the top level.
        if (category->GetParent() != parentId || (category->GetState() & 1) || category->GetId() == parentId)
            continue;
        QStandardItem *node = m_categories->GetTree()->InsertItem(category->GetName(), parent);
        m_treeCategories.append(category);
        // Appended first, so the number is the position counted from 1; OnCategoryPicked subtracts
        // the 1 again.
        m_categories->SetItemData(node, m_treeCategories.size());
        FillCategories(node, category->GetId(), depth + 1);
    }
}

// ---- filters ----

void CStoreForm::OnCategoryPicked()
{
    const intptr_t data = m_categories->GetItemData(m_categories->GetSelectedItem());
    // Data 3 gives entry 2 of the list. The root's 0 gives null, which stands for all categories.
    m_category = data > 0 && data <= m_treeCategories.size() ? m_treeCategories[data - 1] : nullptr;
    // Left in place, the quick-search ids would outweigh the category just picked. The list and
    // the set hold the same ids, one for the query filter and one for fast lookup, and must change
    // together.
    m_quickIds.clear();
    m_quickSet.clear();
    Refresh();
}

void CStoreForm::OnSearchTextChanged(const QString &text)
{
    // Typing alone does not filter the grid; only an emptied box does something, and it returns to
    // the chosen category or to all items.
    if (!text.isEmpty())
        return;
    m_quickIds.clear();
    m_quickSet.clear();
    Refresh();
}

void CStoreForm::OnSearchPicked(const QString &itemId)
{
    // The category stays chosen underneath and applies again once the search box is emptied.
    m_quickIds = QStringList{itemId};
    m_quickSet = QSet<QString>{itemId};
    Refresh();
}

// Takes shown items whose name or spell contains the text, in any category; upper and lower case
// count as different.
void CStoreForm::OnFuzzySearch()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    m_quickIds.clear();
    m_quickSet.clear();
    m_grid->DeleteNonFixedRows();
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        if (item->GetBShow() && (item->GetName().contains(text) || item->GetSpell().contains(text)))
            m_quickIds << item->GetId();
    }
    // No hit must not go on to Refresh: an empty id list means no quick search there, and the grid
    // would fill with the category or the whole stock instead of staying empty.
    if (m_quickIds.isEmpty()) {
        m_grid->Refresh();
        return;
    }
    m_quickSet = QSet<QString>(m_quickIds.begin(), m_quickIds.end());
    Refresh();
}

// Ids win over the category, as in RefreshStock. The category is expanded into an id list by the
// cache, and with neither set the filter stays as constructed.
StoreViewData::Filter CStoreForm::CurrentFilter()
{
    StoreViewData::Filter filter;
    if (!m_quickIds.isEmpty())
        filter.itemIds = m_quickIds;
    else if (m_category)
        filter.categoryIdList = m_context.cache.BuildCategoryIdList(m_category->GetId());
    return filter;
}

// ---- tabs ----

void CStoreForm::OnTabChanged(int index)
{
    // The type comes from the tab's data and not from its index, since the two differ from the
    // fifth tab on.
    m_tabType = m_tabs->tabData(index).toInt();
    // The header comes before the rows, because all tabs share one grid and each has its own
    // columns.
    BuildHeader();
    if (m_tabType == kRecipients)
        OnRecipientChanged();
    else
        Refresh();
}

void CStoreForm::OnStatisticModeChanged()
{
    BuildHeader();
    Refresh();
}

void CStoreForm::ShowTabControls()
{
    for (QWidget *control : {static_cast<QWidget *>(m_lowStock), static_cast<QWidget *>(m_lowPicture),
                             static_cast<QWidget *>(m_lowText)})
        control->setVisible(m_tabType == kStockList);
    m_statMode->setVisible(m_tabType == kStatistics);
    m_recipients->setVisible(m_tabType == kRecipients);
}

// Every refresh reads the settings and rights it shows by once.
void CStoreForm::BeginRefresh()
{
    // Emptied first, so a setting that gets no answer does not leave the previous value in force.
    m_precision.clear();
    BusSend<PM_SETTING_GET>(m_context.busSend, "StorePrecision", &m_precision);
    m_showMoney = CheckRight(m_context.busSend, kRightMoney, false) != 0;
    // The names are kept for one refresh only, so a renamed category shows its new name the next
    // time.
    m_categoryNames.clear();
    m_workerNames.clear();
    m_providerNames.clear();
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        // If an id occurs twice, the first category keeps the name.
        if (!m_categoryNames.contains(category->GetId()))
            m_categoryNames.insert(category->GetId(), category->GetName());
    }
}

// The stock list has no period and empties the grid itself. The other tabs are emptied here first,
// so dates that cannot be read leave an empty grid and not the rows of another tab or period.
void CStoreForm::Refresh()
{
    BeginRefresh();
    if (m_tabType == kStockList) {
        RefreshStock();
        return;
    }
    m_grid->DeleteNonFixedRows();
    QString start, end;
    if (!ReadDates(start, end)) {
        m_grid->Refresh();
        return;
    }
    if (m_tabType == kStatistics)
        RefreshStatistics(start, end);
    else if (m_tabType == kRecipients)
        RefreshRecipient(start, end);
    else
        RefreshMovements(start, end);
    m_grid->Refresh();
}

// Uses the precision from the last BeginRefresh, so all rows of one pass are formatted alike.
QString CStoreForm::Quantity(double value) const
{
    return StoreFormat::FormatQuantityWith(m_precision, value);
}

// Without the money right the cell holds asterisks, which are no number; code that calculates from
// shown amounts has to test m_showMoney first.
QString CStoreForm::Money(double value) const
{
    return m_showMoney ? StoreFormat::FormatMoney(value) : QStringLiteral("***");
}

QString CStoreForm::CategoryNameOfItem(const QString &itemId)
{
    // An item that is no longer in the cache gives an empty name, as does one whose category is
    // unknown.
    const StockItem item = m_context.cache.FindItem(itemId);
    return item ? m_categoryNames.value(item->GetClass()) : QString();
}

// ---- the stock list ----

void CStoreForm::RefreshStock()
{
    if (!m_quickIds.isEmpty())
        m_status->setText(QStringLiteral("当前快捷搜索结果的库存情况"));
    else if (m_category)
        m_status->setText(QStringLiteral("当前所有“%1”的库存情况").arg(m_category->GetName()));
    else
        m_status->setText(QStringLiteral("当前所有物品的库存情况"));

    // The matching category ids are collected once, so each item costs one lookup and no walk up
    // the category tree. With a quick search the set stays empty and is not consulted.
    QSet<QString> categories;
    if (m_category && m_quickIds.isEmpty()) {
        for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
            if (m_context.cache.IsSameOrSubCategory(category->GetId(), m_category->GetId()))
                categories.insert(category->GetId());
        }
        categories.insert(m_category->GetId());
    }
    const bool lowOnly = m_lowStock->currentIndex() == 1;
    QList<StockItem> shown;
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        // The low-stock switch and the item's hidden state apply in every case, also to
        // quick-search results.
        if ((lowOnly && !IsLow(item)) || !item->GetBShow())
            continue;
        if (!m_quickIds.isEmpty()) {
            if (!m_quickSet.contains(item->GetId()))
                continue;
        } else if (m_category && !categories.contains(item->GetClass())) {
            continue;
        }
        shown.append(item);
    }

    m_grid->DeleteNonFixedRows();
    // One row for the header and one for the total: 3 items give 5 rows, with the items in 1 to 3
    // and the total in 4.
    m_grid->SetRowCount(int(shown.size()) + 2);
    double quantity = 0;
    double value = 0;
    for (int i = 0; i < shown.size(); ++i) {
        SetStockRow(i + 1, shown[i]);
        if (IsLow(shown[i]))
            ColourStockRow(i + 1, shown[i]);
        // Adds the shown numbers, so the total agrees with the column above it. If 1.26 is shown
        // as 1.3, two such rows total 2.6 and not 2.52.
        quantity += StoreFormat::ShownNumber(m_grid->GetItemText(i + 1, kStoreFormQuantity));
        if (m_showMoney)
            value += StoreFormat::ShownNumber(m_grid->GetItemText(i + 1, kValue));
    }
    const int total = int(shown.size()) + 1;
    m_grid->SetItemText(total, kCode, QStringLiteral("合计"));
    m_grid->SetItemText(total, kStoreFormQuantity, Quantity(quantity));
    m_grid->SetItemText(total, kValue, StoreFormat::FormatMoney(value));
    m_grid->Refresh();
}

void CStoreForm::SetStockRow(int row, const StockItem &item)
{
    m_grid->SetItemText(row, kCode, item->GetSNumber());
    // The id is the key of the row: FindStockRow and the double click find the item by it. The
    // total row gets none.
    m_grid->SetCellName(row, kCode, item->GetId());
    m_grid->SetItemText(row, kCategory, m_categoryNames.value(item->GetClass()));
    m_grid->SetItemText(row, kName, item->GetName());
    m_grid->SetItemText(row, kStoreFormSize, item->GetSize());
    m_grid->SetItemText(row, kInPrice, Money(item->GetPrice_in()));
    m_grid->SetItemText(row, kStoreFormQuantity, Quantity(item->GetQuantity()));
    m_grid->SetItemText(row, kPlant, item->GetPlant());
    m_grid->SetItemText(row, kMin, StoreFormat::FormatWhole(item->GetMin()));
    m_grid->SetItemText(row, kAverage, Money(item->GetPrice()));
    m_grid->SetItemText(row, kValue, Money(item->GetPrice() * item->GetQuantity()));
    m_grid->SetItemText(row, kNote, item->GetNote());
}

void CStoreForm::ColourStockRow(int row, const StockItem &item)
{
    // The default colour is invalid and takes the marking off again, needed when an updated item
    // rises to its minimum.
    const QColor colour = IsLow(item) ? kLowStockColour : QColor();
    for (int col = 0; col < kStockColumns; ++col)
        m_grid->SetItemBkColour(row, col, colour);
}

// Searches the cell names, so it also works after the user has sorted the grid. The header is
// skipped, and -1 means the item is not listed.
int CStoreForm::FindStockRow(const QString &itemId) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, kCode) == itemId)
            return row;
    }
    return -1;
}

// Rows without an item (the totals) open nothing; the item is looked up by
// id, so one deleted meanwhile opens nothing either.
void CStoreForm::OnGridDblClk(int row, int)
{
    // The last row is the total, and row 0 is the header.
    if (m_tabType != kStockList || row < 1 || row >= m_grid->GetRowCount() - 1)
        return;
    const QString id = m_grid->GetCellName(row, kCode);
    const StockItem item = id.isEmpty() ? nullptr : m_context.cache.FindItem(id);
    if (!item)
        return;
    // Read now: the settings page may have switched batches on or off since the view opened.
    const bool batchMode = StoreAsks::BatchMode(m_context.busSend);
    // A set opener replaces both dialogs and is told the batch mode, which otherwise decides
    // between the batch view and the plain history.
    if (Opener()) {
        Opener()(this, item, batchMode);
    } else if (batchMode) {
        CDlgBatchView batches(m_context, item->GetId(), this);
        batches.exec();
    } else {
        CDlgHistory history(m_context.busSend, m_context.cache, item->GetId(), this);
        history.exec();
    }
}

void CStoreForm::OnNetRecord(const NET_RECORD &record)
{
    // Other tabs are not patched; returning to the stock list refills it anyway. Before the first
    // load there are no rows to correct.
    if (m_tabType != kStockList || !m_initialised)
        return;
    // The record code is in the low 16 bits; the upper bits are ignored.
    const uint16_t code = static_cast<uint16_t>(record.flags & 0xFFFF);
    if (code != NET_STOCK_ITEM_ADDED && code != NET_STOCK_ITEM_CHANGED && code != NET_STOCK_ITEM_DELETED
        && code != NET_STOCK_ITEM_BALANCE)
        return;
    // A balance record is read only up to the size of an id field, the other three as a whole.
    const QString id = code == NET_STOCK_ITEM_BALANCE ? StoreNetRecords::PayloadText(record, 0, NET_ID_FIELD_SIZE)
                                                      : StoreNetRecords::PayloadText(record);
    BeginRefresh();
    // The new values are taken from the cache and not from the record, so the cache has to be up
    // to date before this is called.
    const StockItem item = m_context.cache.FindItem(id);
    if (code == NET_STOCK_ITEM_ADDED) {
        if (!item)
            return;
        // Row 1 lies directly below the header, so the total remains the last row, where the rest
        // of the code expects it.
        m_grid->InsertRow(QString(), 1);
        SetStockRow(1, item);
        ColourStockRow(1, item);
        m_grid->Refresh();
        return;
    }
    const int row = FindStockRow(id);
    // An item that the filters keep out has no row, but the search list shows its quantity too and
    // still needs the new one.
    if (row < 0) {
        if (code == NET_STOCK_ITEM_BALANCE && item)
            m_search->ModifyString(SearchEntry(item), id, 6);
        return;
    }
    // Handled before the test for a missing item, because a deleted item may already be gone from
    // the cache.
    if (code == NET_STOCK_ITEM_DELETED) {
        m_grid->DeleteRow(row);
        m_grid->Refresh();
        return;
    }
    if (!item)
        return;
    if (code == NET_STOCK_ITEM_CHANGED) {
        m_grid->SetItemText(row, kCode, item->GetSNumber());
        m_grid->SetItemText(row, kCategory, m_categoryNames.value(item->GetClass()));
        m_grid->SetItemText(row, kName, item->GetName());
        m_grid->SetItemText(row, kMin, StoreFormat::FormatWhole(item->GetMin()));
        m_grid->SetItemText(row, kNote, item->GetNote());
    } else {
        const int total = m_grid->GetRowCount() - 1;
        const QString quantity = Quantity(item->GetQuantity());
        // The total moves by the difference of the shown numbers: a row going from 12 to 9 takes a
        // total of 100 to 97. The old quantity is read from the row, so the row may be overwritten
        // only afterwards.
        const double quantityChange = StoreFormat::ShownNumber(quantity) - StoreFormat::ShownNumber(m_grid->GetItemText(row, kStoreFormQuantity));
        m_grid->SetItemText(total, kStoreFormQuantity,
                            Quantity(StoreFormat::ShownNumber(m_grid->GetItemText(total, kStoreFormQuantity)) + quantityChange));
        m_grid->SetItemText(row, kStoreFormQuantity, quantity);
        if (m_showMoney) {
            const QString value = Money(item->GetPrice() * item->GetQuantity());
            // Same order as for the quantity: the difference needs the old value still in the row.
            // Without the money right the cells hold asterisks and are left alone.
            const double valueChange = StoreFormat::ShownNumber(value) - StoreFormat::ShownNumber(m_grid->GetItemText(row, kValue));
            m_grid->SetItemText(total, kValue,
                                Money(StoreFormat::ShownNumber(m_grid->GetItemText(total, kValue)) + valueChange));
            m_grid->SetItemText(row, kValue, value);
            m_grid->SetItemText(row, kAverage, Money(item->GetPrice()));
        }
        // The search entry contains the quantity, so it is rebuilt and replaced under the item's
        // id.
        m_search->ModifyString(SearchEntry(item), id, 6);
    }
    // Either kind of change can carry the item across its limit, one through the minimum and the
    // other through the quantity, so the colour is set anew in both cases.
    ColourStockRow(row, item);
    m_grid->Refresh();
}
