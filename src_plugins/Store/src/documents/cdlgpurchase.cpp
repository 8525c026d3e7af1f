// Layout, item rows, edits and save of the purchase order editor.
#include "cdlgpurchase.h"

#include "gridctrl.h"
#include "hostnow.h"
#include "messagebox.h"
#include "nettleby.h"
#include "pindlow.h"
#include "storeformat.h"
#include "storeitemsearch.h"
#include "storelistgrid.h"
#include "storenotice.h"
#include "workername.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The entries stand in the order of CDlgPurchase::Column, whose values index the cells, from
// kNumber = 0 to kNote = 10. Moving or adding a column means changing the enum and the text list
// in AddItemRow as well.
const QList<ListGridColumn> kPurchaseColumns = {{"编号", 70},       {"类别", 100},       {"物品", 160},     {"规格", 100},
                                        {"单位", 70},       {"最小库存数", 70}, {"当前库存数", 70}, {"采购单价", 70},
                                        {"采购数量", 70}, {"采购金额", 70},   {"备注", 70}};
// Shared by the sample square beside the filter box and by the rows AddItemRow paints, so the
// legend matches the grid.
const QColor kLowStockRow(180, 250, 250);
const char kRoot[] = "全部";

} // namespace

// A null or empty id leaves m_order without an id, and that is what Save tests to tell a first
// save from a later one. The constructor builds just the controls; SetupOnce loads the order and
// fills the list. From then on each change of filter goes through OnFilterChanged, which asks
// about unsaved edits and builds the rows anew.
CDlgPurchase::CDlgPurchase(const StoreContext &context, const char *purchaseId, QWidget *parent)
    : CSetupDialog(parent)
    , m_context(context)
    , m_isNew(!purchaseId || !*purchaseId)
{
    if (!m_isNew)
        m_order.SetId(QString::fromUtf8(purchaseId));
    setWindowTitle(QStringLiteral("采购单"));
    BuildLayout();
}

void CDlgPurchase::BuildLayout()
{
    m_categories = new Nettleby(this);
    m_categories->setObjectName(QStringLiteral("combo1062"));
    m_search = new CPindlow(this);
    m_search->setObjectName(QStringLiteral("pindlow4000"));
    m_lowStock = new QCheckBox(QStringLiteral("仅显示库存偏少"), this);
    m_lowStock->setObjectName(QStringLiteral("check2100"));
    auto *lowSample = new QLabel(this);
    lowSample->setFixedSize(16, 16);
    lowSample->setAutoFillBackground(true);
    lowSample->setPalette(QPalette(kLowStockRow));
    m_grid = StoreListGrid::Create(this, 3000, kPurchaseColumns, true);
    // The grid as a whole accepts edits; AddItemRow then locks each column except price, quantity
    // and note.
    m_grid->SetEditable(true);
    PurchaseLines::SetNumberRules(m_grid, kLines);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("edit1003"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("button1181"));
    m_save->setDefault(true);
    // The button doubles as the mark of unsaved changes: a changed note or an accepted cell edit
    // enables it, a successful Save disables it, and AskSave hands it to PurchaseLines::AskSave.
    m_save->setEnabled(false);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("button2"));

    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("快捷查询"), this));
    tools->addWidget(m_search, 1);
    tools->addWidget(new QLabel(QStringLiteral("物品类别"), this));
    tools->addWidget(m_categories, 1);
    tools->addWidget(m_lowStock);
    tools->addWidget(lowSample);
    tools->addWidget(new QLabel(QStringLiteral("库存偏少"), this));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("备注"), this));
    bottom->addWidget(m_note, 1);
    bottom->addWidget(m_save);
    bottom->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(960, 600);

    connect(m_save, &QPushButton::clicked, this, &CDlgPurchase::Save);
    // reject() ends in the overridden done(), so leaving by this button also asks about unsaved
    // edits.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // clicked is emitted for the user's clicks, not for setChecked(), so code that sets the box
    // must call OnFilterChanged itself.
    connect(m_lowStock, &QCheckBox::clicked, this, [this] { OnFilterChanged(); });
    connect(m_categories, &Nettleby::notify, this, [this](int, int code) {
        if (code == Nettleby::PickedCode)
            OnFilterChanged();
    });
    // An empty id is dropped because FillItems reads it as "no single item" and would list
    // everything the other filters allow.
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &id) {
        if (!id.isEmpty())
            OnFilterChanged(id);
    });
    // SetupOnce puts the stored note into the field while m_loading is still true; without this
    // test, opening an order would already count as a change.
    connect(m_note, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            m_save->setEnabled(true);
    });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_ENDLABELEDIT)
            OnCellEdited(nm.iRow, nm.iColumn);
    });
}

// The category tree must stand and have its root selected before FillItems runs, since FillItems
// reads the selection. If a stored order cannot be loaded, the method returns early: the list
// stays empty and m_loading stays true, so typing a note does not enable Save.
bool CDlgPurchase::SetupOnce()
{
    QStandardItem *root = m_categories->GetTree()->InsertItem(QString::fromUtf8(kRoot));
    FillCategoryTree(root, QString());
    m_categories->GetTree()->Expand(root);
    m_categories->SelectString(QString::fromUtf8(kRoot));
    FillItemSearch(m_search, m_context);
    if (!m_isNew) {
        QList<PurchaseData::Line> lines;
        switch (PurchaseData::Load(m_context.busSend, m_order.GetId(), m_order, &lines)) {
        case PurchaseData::Read::NoConnection:
            return true;
        case PurchaseData::Read::Missing:
            ShowMessageBox(QStringLiteral("加载采购单失败！"), windowTitle());
            return true;
        case PurchaseData::Read::Found:
            break;
        }
        m_note->setText(m_order.GetNote());
    }
    FillItems();
    m_loading = false;
    return true;
}

// Categories not offered in the editors are left out with their branch.
void CDlgPurchase::FillCategoryTree(QStandardItem *parent, const QString &parentId)
{
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        // The last test stops endless recursion: a category that names itself as its parent would
        // otherwise be found again among its own children.
        if (category->GetParent() != parentId || (category->GetState() & 1) || category->GetId() == parentId)
            continue;
        QStandardItem *node = m_categories->GetTree()->InsertItem(category->GetName(), parent);
        m_categoryIds << category->GetId();
        // The number is taken after the append, so it is the index plus one: the first category
        // gets 1 and is found at m_categoryIds[0]. That keeps 0 free to mean that no category is
        // chosen.
        m_categories->GetTree()->SetItemData(node, m_categoryIds.size());
        FillCategoryTree(node, category->GetId());
    }
}

// Rebuilds the rows from the item cache. The filters add up: an item found by quick search is
// still left out if it lies outside the chosen category or fails the low stock box.
void CDlgPurchase::FillItems(const QString &itemId)
{
    QString category;
    if (QStandardItem *selected = m_categories->GetSelectedItem()) {
        const intptr_t n = m_categories->GetTree()->GetItemData(selected);
        if (n > 0 && n <= m_categoryIds.size())
            category = m_categoryIds[n - 1];
    }
    m_grid->DeleteNonFixedRows();
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        // Low stock means strictly below the minimum: with a minimum of 5, a stock of 4 is listed
        // and a stock of 5 is not. A chosen category also takes in the items of its subcategories.
        if ((!itemId.isEmpty() && item->GetId() != itemId) || item->GetBShow() == 0
            || (m_lowStock->isChecked() && !(item->GetMin() > item->GetQuantity()))
            || (!category.isEmpty() && !m_context.cache.IsSameOrSubCategory(item->GetClass(), category)))
            continue;
        AddItemRow(item);
    }
    // Row 0 is the header, so a count above 1 means at least one item is listed. m_isNew turns
    // false with the first save, so a new order's lines also reappear after a later change of
    // filter.
    if (!m_isNew && m_grid->GetRowCount() > 1)
        ShowStoredLines();
    m_grid->Refresh();
}

void CDlgPurchase::AddItemRow(const StockItem &item)
{
    const QString price = StoreFormat::FormatMoney(item->GetPrice_in());
    const int row = StoreListGrid::AppendRow(
        m_grid, {item->GetSNumber(), m_context.cache.GetCategoryName(item->GetClass()), item->GetName(), item->GetSize(),
                 item->GetUnit(), StoreFormat::FormatWhole(item->GetMin()),
                 StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()), price, QStringLiteral("0.0"),
                 QStringLiteral("0.00"), QString()});
    // The cell names carry data the user does not see. The item id under kNumber is what
    // ShowStoredLines searches for; price and quantity keep the text they start with.
    m_grid->SetCellName(row, kNumber, item->GetId());
    m_grid->SetCellName(row, kPrice, price);
    m_grid->SetCellName(row, kQuantity, QStringLiteral("0.0"));
    const bool low = item->GetMin() > item->GetQuantity();
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        if (low)
            m_grid->SetItemBkColour(row, col, kLowStockRow);
        // The amount is locked too, as it is derived from price and quantity.
        if (col != kPrice && col != kQuantity && col != kNote)
            m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
    }
}

// Lines of items not listed stay as they are.
void CDlgPurchase::ShowStoredLines()
{
    // A separate record takes the header fields, so that reading the lines again does not
    // overwrite m_order.
    CPurchaseRecord order;
    QList<PurchaseData::Line> lines;
    if (PurchaseData::Load(m_context.busSend, m_order.GetId(), order, &lines) != PurchaseData::Read::Found)
        return;
    for (const PurchaseData::Line &line : lines) {
        int row = 1;
        // The search starts below the header. Ending at GetRowCount() means the filters left the
        // item out, and its line is skipped.
        while (row < m_grid->GetRowCount() && m_grid->GetCellName(row, kNumber) != line.itemId)
            ++row;
        if (row == m_grid->GetRowCount())
            continue;
        const QString texts[] = {StoreFormat::FormatMoney(line.price), StoreFormat::FormatQuantity(m_context.busSend, line.quantity),
                                 line.note};
        const int cols[] = {kPrice, kQuantity, kNote};
        for (int i = 0; i < 3; ++i) {
            m_grid->SetItemText(row, cols[i], texts[i]);
            m_grid->SetCellName(row, cols[i], texts[i]);
            m_grid->SetItemBkColour(row, cols[i], PurchaseLines::kEditedCell);
        }
        // kLines names kCategory as the column of the line id, so the id is kept in that cell's
        // name. A row without a stored line gets no such id here.
        m_grid->SetCellName(row, kCategory, line.id);
        m_grid->SetItemText(row, kAmount, StoreFormat::FormatMoney(line.price * line.quantity));
    }
}

// Whatever the answer, the list is rebuilt: edits not saved are lost.
void CDlgPurchase::OnFilterChanged(const QString &itemId)
{
    // This has to come before FillItems, which deletes the rows Save would read.
    AskSave();
    FillItems(itemId);
}

void CDlgPurchase::OnCellEdited(int row, int col)
{
    if (PurchaseLines::EndEdit(m_context.busSend, m_grid, row, col, kLines))
        m_save->setEnabled(true);
    m_grid->Refresh();
}

bool CDlgPurchase::AskSave()
{
    return PurchaseLines::AskSave(m_save, [this] { return Save(); });
}

bool CDlgPurchase::Save()
{
    // Ends a cell edit still in progress before the rows are gathered below.
    m_grid->EndEditing();
    const QString now = HostNow(m_context.busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Read before SaveAndReport, because the record may have an id afterwards. Claimant and
    // creation date are set just for a new order, while the last change date is set on every save.
    const bool isNew = m_order.GetId().isEmpty();
    m_order.SetNote(m_note->text());
    m_order.SetLastdate(now);
    if (isNew) {
        QString user;
        BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &user);
        m_order.SetClaimant(user);
        m_order.SetDate(now);
    }
    QList<int> rows;
    // Covers the rows below the header. rows[i] is the grid row that lines[i] came from, and
    // MarkSaved relies on that pairing.
    QList<PurchaseData::Line> lines = PurchaseLines::MarkedLines(m_grid, kLines, 1, m_grid->GetRowCount() - 1, &rows);
    // On failure the method leaves before MarkSaved and before the button is disabled, so the
    // edits still count as unsaved and can be saved again.
    if (!PurchaseLines::SaveAndReport(m_context.busSend, m_order, lines, this))
        return false;
    for (int i = 0; i < rows.size(); ++i)
        PurchaseLines::MarkSaved(m_grid, rows[i], kLines, lines[i].id);
    m_isNew = false;
    if (isNew)
        LogSave("新增");
    LogSave("修改");
    m_save->setEnabled(false);
    m_grid->Refresh();
    return true;
}

void CDlgPurchase::LogSave(const char *oper)
{
    // Both values go in through one arg() call, so a percent sign in the worker's name is not
    // taken for a placeholder.
    WriteStoreLog(m_context.busSend, oper, "采购单", m_order.GetId(),
                  QStringLiteral("采购人：%1，采购日期：%2").arg(GetWorkerName(m_context.busSend, m_order.GetClaimant()), m_order.GetDate()), 0);
}

void CDlgPurchase::accept()
{
    // QDialog::accept() calls done() with Accepted, which skips the question there, so the user is
    // asked once.
    if (AskSave())
        QDialog::accept();
}

// Closing in any other way asks about unsaved edits before the window goes.
void CDlgPurchase::done(int result)
{
    // The answer is not used here, so the window closes either way; accept() is the path that can
    // keep it open.
    if (result != QDialog::Accepted)
        AskSave();
    QDialog::done(result);
}
