// Listing, counting and saving of the stock-taking window.
#include "cdlgcheck.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "nettleby.h"
#include "patientlock.h"
#include "pindlow.h"
#include "savewait.h"
#include "stockcompute.h"
#include "stocktakingsave.h"
#include "storeformat.h"
#include "storeitemsearch.h"
#include "systemtexts.h"
#include "trace.h"
#include "workername.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Lists book stock in an editable grid, one row per batch or per item, and saves the rows the user
// changed. Open builds the window and Setup lists the first rows; Refill and ListItem replace the
// list later. Each row carries its ids and exact book quantity in cell names, and its edit flags
// in the item data of one column. OnCellEdited and OnDetails raise those flags, and SaveCounts
// turns each flagged row into a STOCK_COUNT_ROW for CStockTakingSave. Refill and reject first go
// through AskSavePending.
constexpr int kCheckCheckType = 5;
// Zero for the stock condition in item mode: Refill compares quantities with this instead of 0.
constexpr double kCheckTolerance = 0.0001;
// How far an item's cached quantity may differ from the sum of its listed batches before Refill
// recomputes it; adding doubles leaves small remainders.
constexpr double kTotalsTolerance = 0.001;
// Bit flags of a row. This one alone saves the row's other fields and writes no ledger line; a
// difference is booked only with kQuantityEdited beside it.
constexpr intptr_t kEdited = 1;
constexpr intptr_t kQuantityEdited = 2;
// The flags sit in the item data of this column in both modes, although it shows the size in batch
// mode and the quantity in item mode. Both layouts must keep at least five columns.
constexpr int kFlagColumn = 4;

// Where editable is false, SetHidden makes the cell read-only in each row it fills.
struct CheckColumn {
    const char *header;
    int width;
    bool editable;
};
// Indexed by BatchColumn, so the entries must stay in the order of that enum, as must the texts in
// AppendBatchRow.
const CheckColumn kBatchColumnsDesc[] = {
    {"物品", 160, false}, {"类别", 100, false}, {"批次", 80, false}, {"品牌", 70, true}, {"规格", 100, true},
    {"单位", 45, true}, {"数量", 70, true}, {"入库单价", 65, false}, {"出库单价", 65, true}, {"均价", 60, false},
    {"日期", 65, true}, {"有效期", 65, true}, {"厂商批号", 65, true}, {"生产厂商", 70, true}, {"注册证", 70, true},
    {"许可证", 70, true}};
// Indexed by ItemColumn in the same way, and matched by the texts in AppendItemRow.
const CheckColumn kItemColumnsDesc[] = {{"物品", 160, false},    {"类别", 100, false},    {"规格", 100, false},
                                   {"单位", 45, false},     {"数量", 70, true},      {"入库单价", 65, true},
                                   {"出库单价", 65, true},  {"均价", 60, false},     {"生产厂商", 120, false}};

// Shared by all windows; while it is empty OnDetails runs the form with exec().
CDlgCheck::FormRunner g_formRunner;

// The value stays an empty string if nothing fills it in. The constructor then reads it as 0,
// which means item mode.
QString CheckParameter(PFN_BUS_SEND busSend, const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

// The exact book quantity, kept beside the rounded text the user sees.
QString Exact(double value)
{
    return StoreFormat::ExactNumber(value);
}

} // namespace

void CDlgCheck::SetFormRunner(FormRunner runner)
{
    g_formRunner = std::move(runner);
}

CDlgCheck::CDlgCheck(const StoreContext &context, const StockItem &item, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_item(item)
{
    // Read once and before BuildLayout, because the column count, the column table and the number
    // columns depend on it. A later change of the setting does not reach an open window.
    m_batchMode = CheckParameter(context.busSend, "StoreBatchMode").toInt() != 0;
    BuildLayout();
}

CDlgCheck::~CDlgCheck()
{
    // The manager was made without a parent, so it is deleted by hand; the grid is a child widget
    // and goes later with the base class.
    delete m_gridMgr;
}

CDlgCheck *CDlgCheck::Open(const StoreContext &context, const StockItem &item, QWidget *parent)
{
    auto *window = new CDlgCheck(context, item, parent);
    // Qt deletes the window on closing, so a caller must neither delete it nor use the returned
    // pointer after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Keeps it a top-level window even though it has a parent.
    window->setWindowFlag(Qt::Window);
    window->Setup();
    window->showNormal();
    return window;
}

void CDlgCheck::BuildLayout()
{
    setWindowTitle(QStringLiteral("库存盘点(注意：库存盘点期间，应告知其他客户端不要进行库存操作，以防止数据差错！)"));
    resize(1100, 640);
    m_categoryBox = new Nettleby(this);
    m_categoryBox->SubclassDlgItem(1062, this);
    m_condition = new QComboBox(this);
    m_condition->addItems({QStringLiteral("全部"), QStringLiteral("大于零"), QStringLiteral("小于等于零")});
    m_search = new CPindlow(this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    // The enabled state of this button doubles as the mark for unsaved edits: OnCellEdited and
    // OnDetails switch it on, a complete save switches it off, and AskSavePending reads it.
    m_save->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("退出"), this);
    m_details = new QPushButton(QStringLiteral("详情 "), this);
    m_details->hide();
    auto *exportButton = new QPushButton(QStringLiteral("导出Excel"), this);
    auto *printButton = new QPushButton(QStringLiteral("打印"), this);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them while
    // counts are being typed.
    for (QPushButton *button : {m_save, close, m_details, exportButton, printButton})
        button->setAutoDefault(false);
    const int columns = m_batchMode ? int(kBatchColumns) : int(kItemColumns);
    // Row 0 is the header. Data starts at row 1, so SetRowCount(1) empties the list and the loops
    // over rows begin at 1.
    m_grid = new CGridCtrl(1, columns, 1, 0);
    m_grid->setParent(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("快捷查询"), this));
    top->addWidget(m_search, 1);
    top->addWidget(new QLabel(QStringLiteral("物品类别"), this));
    top->addWidget(m_categoryBox, 1);
    top->addWidget(new QLabel(QStringLiteral("库存量条件"), this));
    top->addWidget(m_condition);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_details);
    bottom->addStretch();
    for (QPushButton *button : {exportButton, printButton, m_save, close})
        bottom->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    m_gridMgr = new CGridMgr;
    ListGrid::Setup(m_grid, m_gridMgr, std::span(m_batchMode ? kBatchColumnsDesc : kItemColumnsDesc, columns));
    // The counted figures are typed into their cells, so cells are picked, not rows.
    m_grid->SetListMode(false);
    m_grid->SetEditable(true);
    // Counts and prices are typed as numbers: their cells refuse junk as typed.
    for (const int col : NumberColumns())
        m_grid->SetColumnAmountRule(col, StoreFormat::NumberRule());
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(20);

    connect(close, &QPushButton::clicked, this, &CDlgCheck::reject);
    connect(m_save, &QPushButton::clicked, this, &CDlgCheck::OnSave);
    connect(m_details, &QPushButton::clicked, this, &CDlgCheck::OnDetails);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_gridMgr->ExportToExcel(); });
    connect(printButton, &QPushButton::clicked, this, [this] { m_grid->Print(); });
    connect(m_categoryBox, &Nettleby::notify, this, [this](int, int code) {
        if (code == Nettleby::PickedCode)
            Refill();
    });
    // activated fires on a user's choice only, so the setCurrentIndex calls in Setup do not start
    // a refill of their own.
    connect(m_condition, &QComboBox::activated, this, [this] { Refill(); });
    // An id that the cache does not know leaves the list as it is.
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &id) {
        if (const StockItem item = m_context.cache.FindItem(id))
            ListItem(item);
    });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_ENDLABELEDIT)
            OnCellEdited(nm.iRow, nm.iColumn);
    });
}

// Runs once after construction, since it fills the widgets BuildLayout made. Override cursors
// stack, so the one Refill sets in batch mode nests inside this one and each needs its own
// restore.
void CDlgCheck::Setup()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    NettlebyDropList *tree = m_categoryBox->GetTree();
    // No category record is attached to the root, and Refill takes a node without a record as no
    // category filter.
    QStandardItem *root = tree->InsertItem(QStringLiteral("全部"));
    FillBox(root, QString());
    tree->Expand(root);
    m_categoryBox->SelectString(QString::fromUtf8(Nettleby::RootString));
    // A given item is listed alone under condition 0, whatever its stock; without one the list
    // starts with condition 1, stock above zero.
    if (m_item) {
        m_condition->setCurrentIndex(0);
        ListItem(m_item);
    } else {
        m_condition->setCurrentIndex(1);
        Refill();   // the stock on hand at once, not an empty list
    }
    m_details->setVisible(m_batchMode);
    FillSearch();
    QApplication::restoreOverrideCursor();
}

// Hidden categories are left out with everything below them.
void CDlgCheck::FillBox(QStandardItem *parent, const QString &parentId)
{
    NettlebyDropList *tree = m_categoryBox->GetTree();
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        // A category that names itself as parent is skipped, because the recursion below would
        // otherwise never end.
        if (category->GetParent() != parentId || (category->GetState() & 1) || category->GetId() == parentId)
            continue;
        QStandardItem *node = tree->InsertItem(category->GetName(), parent);
        // A borrowed pointer that Refill casts back; the tree does not keep the record alive.
        tree->SetItemData(node, reinterpret_cast<intptr_t>(category.get()));
        FillBox(node, category->GetId());
    }
}

void CDlgCheck::FillSearch()
{
    FillItemSearch(m_search, m_context);
}

// Stores what the user does not see: cell name 0 is the batch id, 1 the item id, 2 the exact book
// quantity and 3 the card. Names 0 and 3 are set in batch mode only. ReadRow relies on these
// positions.
void CDlgCheck::SetHidden(int row, const QString &first, const QString &itemId, double book, const QString &card)
{
    if (m_batchMode) {
        m_grid->SetCellName(row, 0, first);
        m_grid->SetCellName(row, 3, card);
    }
    m_grid->SetCellName(row, 1, itemId);
    m_grid->SetCellName(row, 2, Exact(book));
    // A freshly listed row counts as unedited, so SaveCounts passes over it.
    m_grid->SetItemData(row, kFlagColumn, 0);
    m_grid->SetRowHeight(row, 20);
    const CheckColumn *desc = m_batchMode ? kBatchColumnsDesc : kItemColumnsDesc;
    // The read-only bit is added to the cell's state, leaving its other bits alone.
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        if (!desc[col].editable)
            m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
    }
}

// In batch mode the purchase price is missing here because its column is read-only.
QList<int> CDlgCheck::NumberColumns() const
{
    if (m_batchMode)
        return {kQuantity, kOutPrice};
    return {kItemQuantity, kItemInPrice, kItemOutPrice};
}

// Adds one row at the end. If the cache does not know the item, name and category stay blank, but
// the item id still comes from the batch, so the row keeps its link.
void CDlgCheck::AppendBatchRow(const StockBatch &batch)
{
    const int row = m_grid->GetRowCount();
    m_grid->SetRowCount(row + 1);
    const StockItem item = m_context.cache.FindItem(batch->GetResid());
    const QString texts[] = {item ? item->GetName() : QString(),
                             item ? m_context.cache.GetCategoryName(item->GetClass()) : QString(),
                             batch->GetNo(), batch->GetBrand(), batch->GetSize(), batch->GetUnit(),
                             StoreFormat::FormatQuantity(m_context.busSend, batch->GetQuantity()),
                             StoreFormat::FormatMoney(batch->GetPrice()), StoreFormat::FormatMoney(batch->GetPrice_out()),
                             StoreFormat::FormatMoney(batch->GetAverage_price()), batch->GetDate(), batch->GetValiddate(),
                             batch->GetSrcBatch(), batch->GetProducer(), batch->GetRegist(), batch->GetLicence()};
    for (int col = 0; col < kBatchColumns; ++col)
        m_grid->SetItemText(row, col, texts[col]);
    // The hidden book quantity is the batch's own figure, not the formatted text of the quantity
    // cell.
    SetHidden(row, batch->GetId(), batch->GetResid(), batch->GetQuantity(), batch->GetCard());
}

void CDlgCheck::AppendItemRow(const StockItem &item)
{
    const int row = m_grid->GetRowCount();
    m_grid->SetRowCount(row + 1);
    const QString texts[] = {item->GetName(), m_context.cache.GetCategoryName(item->GetClass()), item->GetSize(), item->GetUnit(),
                             StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()),
                             StoreFormat::FormatMoney(item->GetPrice_in()), StoreFormat::FormatMoney(item->GetPrice_out()),
                             StoreFormat::FormatMoney(item->GetPrice()), item->GetPlant()};
    for (int col = 0; col < kItemColumns; ++col)
        m_grid->SetItemText(row, col, texts[col]);
    SetHidden(row, QString(), item->GetId(), item->GetQuantity(), QString());
}

// Replaces the whole list with one item: its batches in batch mode, otherwise a single row.
void CDlgCheck::ListItem(const StockItem &item)
{
    m_grid->SetRowCount(1);
    if (m_batchMode) {
        // Comes before the read, so the batches are fetched after the recomputation.
        StockCompute::RecomputeItemStockFor(this, m_context.busSend, *item);
        QList<StockBatch> batches;
        // If the read fails the list stays empty, as it was cleared above.
        if (!StoreItemData::ReadItemBatches(m_context.busSend, item->GetId(), true, batches))
            return;
        for (const StockBatch &batch : batches)
            AppendBatchRow(batch);
    } else {
        AppendItemRow(item);
    }
    m_grid->Refresh();
}

bool CDlgCheck::FillBatchRows(int condition, const QString &categoryIds)
{
    QList<StockBatch> batches;
    // Read before the grid is cleared, so a failed read keeps the rows already shown.
    if (!StoreItemData::ReadCountBatches(m_context.busSend, condition, categoryIds, batches))
        return false;
    m_grid->SetRowCount(1);
    for (const StockBatch &batch : batches)
        AppendBatchRow(batch);
    return true;
}

void CDlgCheck::Refill()
{
    // If the user wants to save and the save fails, the list is not rebuilt and the typed counts
    // stay in the grid.
    if (!AskSavePending())
        return;
    QStandardItem *node = m_categoryBox->GetSelectedItem();
    if (!node)
        return;
    const auto *record = reinterpret_cast<CStoreTermRecord *>(m_categoryBox->GetItemData(node));
    const QString categoryId = record ? const_cast<CStoreTermRecord *>(record)->GetId() : QString();
    const int condition = m_condition->currentIndex();
    if (m_batchMode) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // An empty list of ids stands for all categories.
        const QString ids = categoryId.isEmpty() ? QString() : m_context.cache.BuildCategoryIdList(categoryId);
        if (FillBatchRows(condition, ids)) {
            // Items whose cached totals disagree with their batches are
            // recomputed from the ledger first, then listed again.
            QHash<QString, double> sums;
            // Adds up the exact book quantities per item. Two batches of 2.5 and 4 give 6.5; a
            // cached total of 7 is off by 0.5, which is above 0.001, so that item is recomputed.
            for (int row = 1; row < m_grid->GetRowCount(); ++row)
                sums[m_grid->GetCellName(row, 1)] += StoreFormat::ShownNumber(m_grid->GetCellName(row, 2));
            bool recomputed = false;
            for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
                const StockItem item = m_context.cache.FindItem(it.key());
                // The recomputation stands left of the || on purpose: the other way round, the
                // first success would short-circuit the call for the remaining items.
                if (item && std::fabs(item->GetQuantity() - it.value()) > kTotalsTolerance)
                    recomputed = StockCompute::RecomputeItemStockFor(this, m_context.busSend, *item) || recomputed;
            }
            // Listed a second time only if something was recomputed, and not checked again, so one
            // refill makes at most one such pass.
            if (recomputed)
                FillBatchRows(condition, ids);
        }
        m_grid->Refresh();
        QApplication::restoreOverrideCursor();
        return;
    }
    m_grid->SetRowCount(1);
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        if (item->GetBShow() == 0 || (!categoryId.isEmpty() && !m_context.cache.IsSameOrSubCategory(item->GetClass(), categoryId)))
            continue;
        // Condition 1 drops quantities below 0.0001 and condition 2 those above it. A remainder of
        // 0.00005 therefore counts as zero and shows under 2, as does -3; condition 0 lists both.
        if ((condition == 1 && item->GetQuantity() < kCheckTolerance) || (condition == 2 && item->GetQuantity() > kCheckTolerance))
            continue;
        AppendItemRow(item);
    }
    m_grid->Refresh();
}

void CDlgCheck::OnCellEdited(int row, int col)
{
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    // Added to the flags already there, so editing a price after a count does not lose the mark of
    // the count.
    intptr_t flags = m_grid->GetItemData(row, kFlagColumn) | kEdited;
    if (col == QuantityColumn())
        flags |= kQuantityEdited;
    m_grid->SetItemData(row, kFlagColumn, flags);
    m_save->setEnabled(true);
}

// Works on batch columns only; Setup shows its button in batch mode alone. The form gets the row's
// present texts, and its accepted fields are written back to the grid, not to the database. They
// are saved later like typed cells.
void CDlgCheck::OnDetails()
{
    const int row = m_grid->GetFocusCell().row;
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    const StockItem item = m_context.cache.FindItem(m_grid->GetCellName(row, 1));
    if (!item) {
        ShowMessageBox(QStringLiteral("无法找到对应的物品！"), windowTitle());
        return;
    }
    CDlgStoreDetail::Fields preset;
    preset.batch = m_grid->GetItemText(row, kBatch);
    preset.inPrice = m_grid->GetItemText(row, kInPrice);
    // The exact book, unless a count was typed: a form only opened to
    // change other fields counts nothing.
    const bool counted = m_grid->GetItemData(row, kFlagColumn) & kQuantityEdited;
    preset.quantity = counted ? m_grid->GetItemText(row, kQuantity) : m_grid->GetCellName(row, 2);
    preset.validDate = m_grid->GetItemText(row, kValid);
    preset.srcBatch = m_grid->GetItemText(row, kSrcBatch);
    preset.card = m_grid->GetCellName(row, 3);
    preset.producer = m_grid->GetItemText(row, kProducer);
    preset.regist = m_grid->GetItemText(row, kRegist);
    preset.licence = m_grid->GetItemText(row, kLicence);
    preset.unit = m_grid->GetItemText(row, kUnit);
    preset.size = m_grid->GetItemText(row, kSize);
    preset.outPrice = m_grid->GetItemText(row, kOutPrice);
    preset.brand = m_grid->GetItemText(row, kBrand);
    CDlgStoreDetail form(m_context.busSend, m_context.cache, kCheckCheckType, item, preset, 0, this);
    if ((g_formRunner ? g_formRunner(form) : form.exec()) != QDialog::Accepted)
        return;
    const CDlgStoreDetail::Fields &fields = form.GetFields();
    // Batch number and purchase price were handed to the form but are not taken back; both columns
    // are read-only in the grid.
    const std::pair<int, QString> texts[] = {{kBrand, fields.brand},   {kSize, fields.size},         {kUnit, fields.unit},
                                             {kOutPrice, fields.outPrice}, {kValid, fields.validDate},
                                             {kSrcBatch, fields.srcBatch}, {kProducer, fields.producer}, {kRegist, fields.regist},
                                             {kLicence, fields.licence}};
    for (const auto &[col, text] : texts)
        m_grid->SetItemText(row, col, text);
    m_grid->SetCellName(row, 3, fields.card);
    intptr_t flags = m_grid->GetItemData(row, kFlagColumn) | kEdited;
    // Compared as numbers, so 5 changed to 5.0 is no new count. A text that gives NaN is unequal
    // even to itself, so it is marked as a count and CheckNumbers refuses it later.
    if (StoreFormat::TypedNumber(fields.quantity) != StoreFormat::TypedNumber(preset.quantity)) {
        m_grid->SetItemText(row, kQuantity, fields.quantity.trimmed());
        flags |= kQuantityEdited;
    }
    m_grid->SetItemData(row, kFlagColumn, flags);
    m_grid->Refresh();
    m_save->setEnabled(true);
}

// Gathers a row from its visible cells and hidden names. It does not validate: counted may be NaN
// here, which CheckNumbers looks for. In item mode the batch fields keep their defaults.
STOCK_COUNT_ROW CDlgCheck::ReadRow(int row)
{
    STOCK_COUNT_ROW count;
    count.batchMode = m_batchMode;
    count.itemId = m_grid->GetCellName(row, 1);
    count.itemName = m_context.cache.GetItemName(count.itemId);
    // The quantity as it was listed; Save compares it with the stored one to notice stock that
    // moved since.
    count.book = StoreFormat::ShownNumber(m_grid->GetCellName(row, 2));
    count.quantityEdited = m_grid->GetItemData(row, kFlagColumn) & kQuantityEdited;
    count.counted = StoreFormat::TypedNumber(m_grid->GetItemText(row, QuantityColumn()));
    const auto text = [&](int col) { return m_grid->GetItemText(row, col); };
    if (m_batchMode) {
        count.batchId = m_grid->GetCellName(row, 0);
        count.card = m_grid->GetCellName(row, 3);
        count.batch = text(kBatch);
        count.brand = text(kBrand);
        count.size = text(kSize);
        count.unit = text(kUnit);
        count.price = StoreFormat::TypedNumberOrZero(text(kInPrice));
        count.priceOut = StoreFormat::TypedNumberOrZero(text(kOutPrice));
        count.date = text(kDate);
        count.validdate = text(kValid);
        count.srcBatch = text(kSrcBatch);
        count.producer = text(kProducer);
        count.regist = text(kRegist);
        count.licence = text(kLicence);
    } else {
        count.size = text(kItemSize);
        count.unit = text(kItemUnit);
        count.price = StoreFormat::TypedNumberOrZero(text(kItemInPrice));
        count.priceOut = StoreFormat::TypedNumberOrZero(text(kItemOutPrice));
    }
    return count;
}

// Saves the flagged rows one after another, each in its own transaction. A failure stops the loop
// and returns false, but rows before it stay saved with their flags cleared, so the next attempt
// continues with the remaining ones.
bool CDlgCheck::SaveCounts()
{
    QString operatorId;
    BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &operatorId);
    const QDateTime now = HostNow(m_context.busSend);
    const QString date = now.toString(QStringLiteral("yyyyMMdd"));
    const QString operatorName = GetWorkerName(m_context.busSend, operatorId);
    // All flagged rows are checked before the first is written, so a typing error further down
    // does not leave half the list saved.
    if (!CheckNumbers())
        return false;
    CStockTakingSave save(m_context.busSend);
    // The window stays painted while each row's save waits for the server.
    using Result = CStockTakingSave::Result;
    CSaveWait wait(this, m_context.busSend);
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (!(m_grid->GetItemData(row, kFlagColumn) & kEdited))
            continue;
        STOCK_COUNT_ROW count = ReadRow(row);
        const Result result = wait.RunFor<Result>([&] { return save.Save(count, operatorId, operatorName, date); }, {Result::Failed});
        // The cached item takes the current quantity in item mode only; in batch mode that figure
        // belongs to one batch and would be wrong as the item's total.
        if (result == CStockTakingSave::Result::Stale) {
            // Listed again, the row counts against the stock as it now is.
            if (const StockItem item = m_batchMode ? StockItem() : m_context.cache.FindItem(count.itemId))
                item->SetQuantity(save.Current());
            ShowMessageBox(QStringLiteral("“%1”的库存量已变为 %2，与列出时的账面数量不同，该行未保存。请重新列出后再盘点。")
                               .arg(count.itemName, StoreFormat::FormatQuantity(m_context.busSend, save.Current())),
                           windowTitle());
            return false;
        }
        if (result != CStockTakingSave::Result::Saved) {
            ShowMessageBox(result == Result::WorkerGone ? QString::fromUtf8(kWorkerGoneText) : wait.FailureText(), windowTitle());
            return false;
        }
        // Sent only after Save has reported success.
        save.Announce();
        // Item mode brings the cached item up to date here. In batch mode its total is left alone,
        // and the next Refill compares it with the batch sums.
        if (!m_batchMode) {
            if (const StockItem item = m_context.cache.FindItem(count.itemId)) {
                item->SetPrice_in(count.price);
                item->SetPrice_out(count.priceOut);
                if (count.quantityEdited)
                    item->SetQuantity(count.counted);
            }
        }
        // Save has moved the book to the count, so the row can be counted again without relisting.
        // With a book of 10, a count of 12 books +2, and a later 15 books +3.
        m_grid->SetCellName(row, 2, Exact(count.book));
        m_grid->SetItemData(row, kFlagColumn, 0);
    }
    return true;
}

// Empty text passes, because ReadRow turns an empty price into 0.
bool CDlgCheck::NotANumber(int row, int col) const
{
    const QString text = m_grid->GetItemText(row, col).trimmed();
    return !text.isEmpty() && std::isnan(StoreFormat::TypedNumber(text));
}

// Before anything is written: a count is a number not below 0, a price a
// number (an empty price stands for 0).
bool CDlgCheck::CheckNumbers()
{
    // Stops at the first row that is refused; unedited rows are not looked at.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        const intptr_t flags = m_grid->GetItemData(row, kFlagColumn);
        if (!(flags & kEdited))
            continue;
        const STOCK_COUNT_ROW count = ReadRow(row);
        const QString name = m_batchMode ? m_grid->GetItemText(row, kItem) : m_grid->GetItemText(row, kItemName);
        QString refusal;
        // Written as a negation because comparisons with NaN are false: this refuses -1 and text
        // that is no number, while counted < 0 would let NaN through. A count of 0 is allowed.
        if ((flags & kQuantityEdited) && !(count.counted >= 0))
            refusal = QStringLiteral("“%1”的盘点数量必须是不小于零的数字，请重新填写！").arg(name);
        else if (NotANumber(row, m_batchMode ? int(kOutPrice) : int(kItemOutPrice))
                 || (!m_batchMode && NotANumber(row, kItemInPrice)))
            refusal = QStringLiteral("“%1”的单价必须是数字，请重新填写！").arg(name);
        if (!refusal.isEmpty()) {
            m_grid->SetFocusCell(row, QuantityColumn());
            ShowMessageBox(refusal, windowTitle());
            return false;
        }
    }
    return true;
}

void CDlgCheck::OnSave()
{
    // Closes a cell still being typed in first, so its text is in the grid when SaveCounts reads
    // it.
    m_grid->EndEditing();
    if (SaveCounts())
        m_save->setEnabled(false);
}

// Returns true if the caller may go on: nothing is pending, the user declined to save, or the save
// succeeded. False means a wanted save failed and the window should stay as it is.
bool CDlgCheck::AskSavePending()
{
    if (!m_save->isEnabled())
        return true;
    if (ShowMessageBox(QStringLiteral("需要保存当前的修改吗？"), windowTitle(), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Question)
        != QMessageBox::Yes)
        return true;
    const bool saved = SaveCounts();
    if (saved)
        m_save->setEnabled(false);
    return saved;
}

// The exit button, Escape and the title bar's close button all arrive here, as QDialog turns a
// close event into reject(). If the save fails, the window stays open.
void CDlgCheck::reject()
{
    if (AskSavePending())
        QDialog::reject();
}

// Enter is swallowed so that it cannot trigger a dialog button; Escape still goes to QDialog and
// from there to reject.
void CDlgCheck::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}
