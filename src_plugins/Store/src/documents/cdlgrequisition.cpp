// Layout, item lists, lines and save of the requisition editor.
#include "cdlgrequisition.h"

#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "patientlock.h"
#include "pindlow.h"
#include "requisitiondata.h"
#include "requisitionlines.h"
#include "savepass.h"
#include "savewait.h"
#include "storeformat.h"
#include "storeitemsearch.h"
#include "storelistgrid.h"
#include "storenotice.h"
#include "systemtexts.h"
#include "workername.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order fixes the column numbers AddItemRow writes to: name 0, size 1, stock quantity 2,
// category 3.
const QList<ListGridColumn> kItemColumns = {{"物品名称", 100}, {"规格", 80}, {"库存量", 55}, {"类别", 80}};
const QColor kEditedCell(255, 150, 150);
// One format serves the date control, the parsing of the stored date and the text OnSave writes
// back. If these drifted apart, LoadRequisition would fail to parse a saved date and put the
// host's current time in its place.
const char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";
const char kMissing[] = "意外: 无法找到该申领单对象!";

QLabel *Label(const char *text, QWidget *parent) { return new QLabel(QString::fromUtf8(text), parent); }

// The id becomes part of the object name, so 1100 gives "edit1100".
QLineEdit *ReadOnlyEdit(int id, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    edit->setReadOnly(true);
    return edit;
}

// Adds the read-only bit to the state the cell already has, so its other state bits survive.
void LockCell(CGridCtrl *grid, int row, int col) { grid->SetItemState(row, col, grid->GetItemState(row, col) | GVIS_READONLY); }

} // namespace

// A null or empty id makes m_isNew true and leaves the record without an id. That flag later
// decides whether SetupOnce loads a stored requisition and which notice OnSave sends. The
// constructor builds just the controls; their contents come in SetupOnce.
CDlgRequisition::CDlgRequisition(const StoreContext &context, const char *requisitionId, QWidget *parent)
    : CSetupDialog(parent)
    , m_context(context)
    , m_isNew(!requisitionId || !*requisitionId)
{
    if (!m_isNew)
        m_record.SetId(QString::fromUtf8(requisitionId));
    setWindowTitle(QStringLiteral("申领单"));
    BuildLayout();
}

// Creates the controls, arranges them and connects the signals last, when the grids and fields
// that the handlers use exist. The widgets get the dialog as parent, and the nested layouts pass
// to the outer layout when they are added to it.
void CDlgRequisition::BuildLayout()
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree2024"));
    m_tree->setHeaderHidden(true);
    m_caption = Label("", this);
    m_caption->setObjectName(QStringLiteral("static2029"));
    m_itemGrid = StoreListGrid::Create(this, 2001, kItemColumns, true);
    m_itemGrid->SetDefCellHeight(21);
    m_search = new CPindlow(this);
    m_search->setObjectName(QStringLiteral("pindlow4000"));
    m_search->setFixedWidth(180);
    auto *fuzzy = new QPushButton(QStringLiteral("模糊查询"), this);
    fuzzy->setObjectName(QStringLiteral("button2006"));
    auto *remove = new QPushButton(QStringLiteral("取消一项物品"), this);
    remove->setObjectName(QStringLiteral("button1183"));
    m_lineGrid = RequisitionLines::Create(this, true);

    m_claimant = new QComboBox(this);
    m_claimant->setObjectName(QStringLiteral("combo2084"));
    m_number = ReadOnlyEdit(1100, this);
    m_total = ReadOnlyEdit(2010, this);
    m_date = new QDateTimeEdit(this);
    m_date->setObjectName(QStringLiteral("date2030"));
    m_date->setDisplayFormat(QString::fromUtf8(kDateFormat));
    m_date->setCalendarPopup(true);
    m_checker = Label("", this);
    m_checker->setObjectName(QStringLiteral("static2089"));
    m_checkTime = Label("", this);
    m_checkTime->setObjectName(QStringLiteral("static2090"));
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("edit1003"));
    auto *save = new QPushButton(QStringLiteral("保 存"), this);
    save->setObjectName(QStringLiteral("button1"));
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("button2"));

    auto *left = new QVBoxLayout;
    left->addWidget(Label("库存分类", this));
    left->addWidget(m_tree);
    auto *middle = new QVBoxLayout;
    middle->addWidget(m_caption);
    middle->addWidget(m_itemGrid);
    auto *upper = new QHBoxLayout;
    // The stretch factors give the tree one part and the item list two parts of the width; below,
    // the upper area and the line grid share the height 2 to 3.
    upper->addLayout(left, 1);
    upper->addLayout(middle, 2);
    auto *tools = new QHBoxLayout;
    tools->addWidget(Label("快捷查询", this));
    tools->addWidget(m_search);
    tools->addWidget(fuzzy);
    tools->addStretch();
    tools->addWidget(remove);
    auto *fields = new QHBoxLayout;
    const std::pair<const char *, QWidget *> pairs[] = {
        {"申领人", m_claimant}, {"单  号", m_number}, {"总  数", m_total}, {"日  期", m_date},
        {"审核人：", m_checker}, {"审核日期：", m_checkTime}};
    for (const auto &[text, widget] : pairs) {
        fields->addWidget(Label(text, this));
        fields->addWidget(widget);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label("备  注", this));
    bottom->addWidget(m_note, 1);
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(upper, 2);
    layout->addLayout(tools);
    layout->addWidget(m_lineGrid, 3);
    layout->addLayout(fields);
    layout->addLayout(bottom);
    resize(820, 620);

    // The signal's arguments are dropped because OnCategoryChanged reads the current node from the
    // tree itself, which also lets it be called directly.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnCategoryChanged(); });
    connect(fuzzy, &QPushButton::clicked, this, &CDlgRequisition::OnFuzzyQuery);
    connect(remove, &QPushButton::clicked, this, &CDlgRequisition::OnRemoveLine);
    connect(save, &QPushButton::clicked, this, &CDlgRequisition::OnSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &id) { OnItemPicked(id); });
    connect(m_itemGrid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnItemDblClk(nm.iRow);
    });
    connect(m_lineGrid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        // Other notifications of the grid are ignored; the total and the edit mark change when a
        // cell edit ends.
        if (nm.code == GVN_ENDLABELEDIT)
            OnLineEdited(nm.iRow, nm.iColumn);
    });
}

// Fills the controls in a fixed order: the requisition is loaded before FillClaimants, which
// preselects the loaded claimant and skips its work if loading has disabled the box. Returns false
// after done(0) when the requisition to edit no longer exists.
bool CDlgRequisition::SetupOnce()
{
    FillItemSearch(m_search, m_context);
    auto *root = new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("所有类别")});
    // The root carries no id, and the categories directly below it are those whose parent id is
    // empty.
    FillCategoryTree(root, QString());
    root->setExpanded(true);
    if (m_isNew) {
        m_number->setText(QStringLiteral("自动编号"));
        m_date->setDateTime(HostNow(m_context.busSend));
    } else if (!LoadRequisition()) {
        done(0);
        return false;
    }
    FillClaimants();
    return true;
}

// A category that names itself as its parent stops the level it is in.
void CDlgRequisition::FillCategoryTree(QTreeWidgetItem *parent, const QString &parentId)
{
    // Each call scans the whole cache for the children of one parent and calls itself for every
    // child it adds. A category with the lowest state bit set is skipped, and its subcategories go
    // with it because the recursion does not reach them.
    for (const StockCategory &category : m_context.cache.GetCategoryCache(true)) {
        if (category->GetParent() != parentId || (category->GetState() & 1))
            continue;
        // Descending into such a category would repeat the call with the same parentId without
        // end. The nodes added before it stay in the tree.
        if (category->GetId() == parentId) {
            ShowMessageBox(QStringLiteral("物品类别数据有异常，不能完全加载!"), windowTitle());
            return;
        }
        auto *node = new QTreeWidgetItem(parent, QStringList{category->GetName()});
        // OnCategoryChanged reads the id back from this role to filter the items.
        node->setData(0, Qt::UserRole, category->GetId());
        FillCategoryTree(node, category->GetId());
        node->setExpanded(true);
    }
}

// Without a connection the dialog shows the items only; a requisition gone
// meanwhile ends it.
bool CDlgRequisition::LoadRequisition()
{
    QList<RequisitionData::Line> lines;
    switch (RequisitionData::Load(m_context.busSend, m_record.GetId(), m_record, &lines)) {
    case RequisitionData::Read::NoConnection:
        // A disabled box also tells FillClaimants not to ask for the staff list.
        m_claimant->setEnabled(false);
        return true;
    case RequisitionData::Read::Missing:
        ShowMessageBox(QString::fromUtf8(kMissing), windowTitle());
        return false;
    case RequisitionData::Read::Found:
        break;
    }
    m_number->setText(m_record.GetNumber());
    QDateTime date = QDateTime::fromString(m_record.GetDate(), QString::fromUtf8(kDateFormat));
    // A stored date that does not parse in kDateFormat is replaced by the host's time, so the
    // control gets a valid value.
    if (!date.isValid())
        date = HostNow(m_context.busSend);
    m_date->setDateTime(date);
    m_checker->setText(GetWorkerName(m_context.busSend, m_record.GetChecker()));
    m_checkTime->setText(m_record.GetLastdate());
    m_note->setText(m_record.GetNote());
    RequisitionLines::AppendStored(m_lineGrid, lines);
    m_lineGrid->Refresh();
    // The stored lines were added without passing through AddLine, so the total has to be computed
    // here.
    RecomputeTotal();
    return true;
}

// Offers the staff returned for the recipient list and selects the requisition's claimant by id.
// The box entries hold pointers to the elements of m_claimants, so that list must stay alive and
// unchanged while the entries are in use; OnSave follows the pointer of the selected one.
void CDlgRequisition::FillClaimants()
{
    if (!m_claimant->isEnabled())
        return;
    BusSend<PM_STAFF_LIST_FOR_ENTRY>(m_context.busSend, WORKER_SORT_STOCK_RECIPIENT, &m_claimants);
    const QString claimant = m_record.GetClaimant();
    m_claimant->setCurrentIndex(-1);
    for (WORKER_ITEM &worker : m_claimants) {
        m_claimant->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
        if (!claimant.isEmpty() && worker.id == claimant)
            m_claimant->setCurrentIndex(m_claimant->count() - 1);
    }
    // QComboBox makes the first entry added to an empty box current. Without this reset a
    // requisition with no claimant would appear to have one, and OnSave would accept it.
    if (claimant.isEmpty())
        m_claimant->setCurrentIndex(-1);
}

// Empties the item list and sets the header again. This must come before the rows are added,
// because AddItemRow takes the next row from the row count and row 0 belongs to the header.
void CDlgRequisition::SetItemColumns()
{
    m_itemGrid->DeleteAllItems();
    ListGrid::SetHeader(m_itemGrid, kItemColumns);
}

// The row count before growing is the index of the new row: with the header alone it is 1, so the
// item goes to row 1 and the count becomes 2. The callers refresh the grid once after their loop,
// not this method after each row.
void CDlgRequisition::AddItemRow(const StockItem &item)
{
    const int row = m_itemGrid->GetRowCount();
    m_itemGrid->SetRowCount(row + 1);
    m_itemGrid->SetItemText(row, 0, item->GetName());
    // The item id travels as the name of the first cell; OnItemDblClk finds the item again through
    // it.
    m_itemGrid->SetCellName(row, 0, item->GetId());
    m_itemGrid->SetItemText(row, 1, item->GetSize());
    m_itemGrid->SetItemText(row, 2, StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()));
    m_itemGrid->SetItemText(row, 3, m_context.cache.GetCategoryName(item->GetClass()));
}

// The root lists every shown item and keeps the caption.
void CDlgRequisition::OnCategoryChanged()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    SetItemColumns();
    // The list has already been emptied here, so having no current node shows the header without
    // items.
    if (!node) {
        m_itemGrid->Refresh();
        return;
    }
    const QString id = node->data(0, Qt::UserRole).toString();
    if (node->parent())
        m_caption->setText(node->text(0));
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        // Items with GetBShow() 0 are left out even under the root. Below the root, an item also
        // passes if its class lies in a subcategory of the chosen one, so a parent category lists
        // its children's items too.
        if (item->GetBShow() == 0 || (node->parent() && !m_context.cache.IsSameOrSubCategory(item->GetClass(), id)))
            continue;
        AddItemRow(item);
    }
    m_itemGrid->Refresh();
}

// A plain, case-sensitive substring of the name or the initials.
void CDlgRequisition::OnFuzzyQuery()
{
    const QString text = m_search->text();
    // An empty search returns before anything is cleared and keeps the present list and caption.
    if (text.isEmpty())
        return;
    m_caption->setText(QStringLiteral("模糊查询结果"));
    SetItemColumns();
    // The search runs over the whole item cache, whatever category is selected in the tree.
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        if (item->GetBShow() != 0 && (item->GetName().contains(text) || item->GetSpell().contains(text)))
            AddItemRow(item);
    }
    m_itemGrid->Refresh();
}

void CDlgRequisition::OnItemDblClk(int row)
{
    // Row 0 is the header, and a double-click outside the data rows adds nothing.
    if (row <= 0 || row >= m_itemGrid->GetRowCount())
        return;
    if (const StockItem item = m_context.cache.FindItem(m_itemGrid->GetCellName(row, 0)))
        AddLine(item);
}

void CDlgRequisition::OnItemPicked(const QString &itemId)
{
    if (itemId.isEmpty())
        return;
    // An id the cache cannot resolve is ignored without a message.
    if (const StockItem item = m_context.cache.FindItem(itemId))
        AddLine(item);
}

// Appends one line with quantity 1 for the item, however it was picked. The same item picked twice
// gives two lines, as no existing line is looked for.
void CDlgRequisition::AddLine(const StockItem &item)
{
    const int row = RequisitionLines::AppendRow(m_lineGrid, item->GetName(), item->GetSize(), item->GetUnit(), QStringLiteral("1"));
    // OnSave reads the item id from the name of this cell, while the name of the row number cell
    // stands for the stored line's id.
    m_lineGrid->SetCellName(row, kName, item->GetId());
    // The loop relies on the enum order: the columns from kRowNumber to kSize are locked, and
    // those after kSize are left as AppendRow made them.
    for (int col = kRowNumber; col <= kSize; ++col)
        LockCell(m_lineGrid, row, col);
    m_lineGrid->Refresh();
    RecomputeTotal();
}

// Reacts to a finished edit of a quantity; the header and other columns are ignored.
void CDlgRequisition::OnLineEdited(int row, int col)
{
    if (row <= 0 || col != kQuantity)
        return;
    // This 1 is the edit mark that OnSave passes on with the line. The colour is for the user and
    // is not read back.
    m_lineGrid->SetItemData(row, kRowNumber, 1);
    m_lineGrid->SetItemBkColour(row, col, kEditedCell);
    RecomputeTotal();
}

// Sums the quantity cells afresh from row 1. A cell without a usable amount counts as 0:
// quantities 2, 1.5 and an unreadable one show "3.50", and a list without lines shows "0.00".
void CDlgRequisition::RecomputeTotal()
{
    double total = 0;
    for (int row = 1; row < m_lineGrid->GetRowCount(); ++row)
        total += m_lineGrid->GetItemAmount(row, kQuantity).value_or(0);
    m_total->setText(QString::asprintf("%.2f", total));
}

// Rows keep their numbers.
void CDlgRequisition::OnRemoveLine()
{
    const int row = m_lineGrid->FocusRow();
    if (row <= 0 || row >= m_lineGrid->GetRowCount())
        return;
    // The line id has to be read before the row is deleted. A non-empty one is remembered for
    // OnSave, which hands the list to RequisitionData::Save; nothing is sent from here.
    const QString lineId = m_lineGrid->GetCellName(row, kRowNumber);
    if (!lineId.isEmpty())
        m_removedLineIds << lineId;
    m_lineGrid->DeleteRow(row);
    m_lineGrid->Refresh();
    RecomputeTotal();
}

// Checks the input, copies it into m_record and a line list, and runs the save. On a refusal or
// failure the dialog stays open with the grid as it was, so the user can try again; the next
// attempt collects everything anew.
bool CDlgRequisition::OnSave()
{
    // The pass lives until the method returns, on whichever path, so it covers the message boxes
    // and the wait as well.
    const CSavePass pass(this);
    if (!pass)
        return false;
    // An open cell editor is closed first, since the checks and the line list below read the
    // cells.
    m_lineGrid->EndEditing();
    // The header counts as a row, so a count of 1 means there are no lines.
    if (m_lineGrid->GetRowCount() <= 1) {
        ShowMessageBox(QStringLiteral("物品明细不能为空，请至少选择一种物品！"), windowTitle());
        return false;
    }
    const auto *claimant = m_claimant->currentIndex() < 0
                               ? nullptr
                               : static_cast<const WORKER_ITEM *>(m_claimant->currentData().value<void *>());
    if (!claimant) {
        ShowMessageBox(QStringLiteral("请选择申领人！"), windowTitle());
        return false;
    }
    m_record.SetClaimant(claimant->id);
    m_record.SetDate(m_date->dateTime().toString(QString::fromUtf8(kDateFormat)));
    m_record.SetNote(m_note->text());
    QList<RequisitionData::Line> lines;
    for (int row = 1; row < m_lineGrid->GetRowCount(); ++row) {
        lines.append({m_lineGrid->GetCellName(row, kRowNumber), m_lineGrid->GetCellName(row, kName),
                      m_lineGrid->GetItemText(row, kName), m_lineGrid->GetItemText(row, kSize),
                      m_lineGrid->GetItemText(row, kUnit), m_lineGrid->GetItemAmount(row, kQuantity).value_or(0),
                      m_lineGrid->GetItemData(row, kRowNumber) == 1});
    }
    // The dialog stays painted while the save waits for the server.
    using Saved = RequisitionData::Saved;
    const QString note = QStringLiteral("申领人：%1，申领日期：%2").arg(claimant->name, m_record.GetDate());
    CSaveWait wait(this, m_context.busSend);
    // The lambda takes record, lines and removed ids by reference; they are locals or members that
    // outlive the call. The listed results are the two for which wait.FailureText() is shown.
    switch (wait.RunFor<Saved>([&] { return RequisitionData::Save(m_context.busSend, m_record, lines, m_removedLineIds, note); },
                               {Saved::Failed, Saved::NoConnection})) {
    case RequisitionData::Saved::NoConnection:
    case RequisitionData::Saved::Failed:
        ShowMessageBox(wait.FailureText(), windowTitle());
        return false;
    case RequisitionData::Saved::Missing:
        ShowMessageBox(QString::fromUtf8(kMissing), windowTitle());
        return false;
    case RequisitionData::Saved::Reviewed:
        ShowMessageBox(QStringLiteral("该单据已审批，不能修改！"), windowTitle());
        return false;
    case RequisitionData::Saved::WorkerGone:
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), windowTitle());
        return false;
    case RequisitionData::Saved::Saved:
        break;
    }
    // Sent after a successful save only, with the id taken from m_record at this point, as a new
    // requisition went into the save without one.
    SendStoreRecord(m_context.busSend, m_isNew ? NET_STOCK_REQUISITION_ADDED : NET_STOCK_REQUISITION_CHANGED,
                    m_record.GetId());
    accept();
    return true;
}
