// See cdlg_class.h.
#include "cdlg_class.h"

#include "labamounts.h"
#include "cataloguestore.h"
#include "labcatalogue.h"
#include "tasktermrecord.h"

#include "afterlabeledit.h"
#include "columnlimits.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kCatalogueGridId = 1194;
// Matched against the upper bits of a domain's kind: a kind of 0x10002 shifted right by 16 gives 1
// and counts as a lab.
constexpr int kLabOrganisation = 1;
constexpr int kHiddenAttribute = 1;

// The order is a contract: SetupGrid, ShowGridValues and CatalogueStore::SetGridValue address
// these columns by number (1 the period, 2 and 3 the prices), so moving one means changing all of
// them.
const ListGridColumn kCatalogueColumns[] = {
    {"修复体", 160},
    {"保修期", 90},
    {"单价", 70},
    {"件单价", 70},
};

} // namespace

// The tree is built once here and afterwards patched item by item; the grid is refilled from the
// module's cache. m_nodes ties each tree item below the root to its record, and the commands all
// start from the tree's current item.
CDlg_Class::CDlg_Class(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_tree(new QTreeWidget(this))
    , m_caption(new QLabel(this))
    , m_grid(new CGridCtrl)
    , m_gridMgr(std::make_unique<CGridMgr>())
{
    setWindowTitle(QStringLiteral("加工产品管理、价格设置"));
    setObjectName(QStringLiteral("CDlg_Class"));
    m_tree->setObjectName(QStringLiteral("catalogueTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Editing starts only through editItem in NewChild and Rename, which first note the item in
    // m_editing; an editor opened by a click would close without its text being stored.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_caption->setObjectName(QStringLiteral("catalogueCaption"));
    auto *right = new QWidget(this);
    m_grid->Create(QRect(0, 0, 400, 300), right, kCatalogueGridId);
    m_grid->setObjectName(QStringLiteral("catalogueGrid"));
    auto *rightRows = new QVBoxLayout(right);
    rightRows->setContentsMargins(0, 0, 0, 0);
    rightRows->addWidget(m_caption);
    rightRows->addWidget(m_grid, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(right, 2);
    resize(720, 480);
    SetupGrid();
    BuildTree();
    // Connected after BuildTree, so filling the tree does not run FillGrid.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { FillGrid(); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CDlg_Class::ShowContextMenu);
    connect(m_grid, &CGridCtrl::notify, this, &CDlg_Class::OnGridNotify);
    QAbstractItemDelegate *delegate = m_tree->itemDelegate();
    // The delegate sends commitData before closeEditor when the text is accepted, and closeEditor
    // alone after Esc. The flag carries that difference over to OnEditorClosed.
    connect(delegate, &QAbstractItemDelegate::commitData, this, [this] { m_committed = true; });
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { OnEditorClosed(m_committed); });
}

// Defined here because the header only forward declares CGridMgr, and unique_ptr needs the
// complete type to destroy it.
CDlg_Class::~CDlg_Class() = default;

// Enter does not close the dialog; Esc and the close box do.
void CDlg_Class::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void CDlg_Class::SetupGrid()
{
    m_gridMgr->SetGridCtrl(m_grid);
    m_grid->SetGridMgr(m_gridMgr.get());
    m_gridMgr->SetGridStyle(ListGrid::kListStyle);
    ListGrid::SetHeader(m_grid, kCatalogueColumns);
    m_grid->SetEditable(true);
    m_grid->SetHeaderSort(true);
    // OnGridNotify asks for this rule again to decide whether a cell must hold an amount.
    for (int col : {2, 3})   // the prices
        m_grid->SetColumnAmountRule(col, kLabMoneyRule);
    m_grid->SetColumnMaxLength(1, CColumnLimits::MaxLengthOnBus(m_busSend, QStringLiteral("task_term"), QStringLiteral("period")));
}

void CDlg_Class::BuildTree()
{
    // The root gets no entry in m_nodes, so NodeOf gives null for it: no context menu and an empty
    // grid.
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("全部")});
    // The public catalogue is the node with the empty domain; entries stored without a domain
    // match it in the loop below.
    AddNode(root, QStringLiteral("加工产品(公共)"), {nullptr, kPublicNode, QString()});
    DOMAIN_LIST *domains = nullptr;
    // The list stays null when nothing answers the request; the tree then has the public node
    // only.
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &domains);
    if (domains) {
        for (const DOMAIN_ITEM *domain : *domains) {
            if ((domain->kind >> 16) == kLabOrganisation && !(domain->attribute & kHiddenAttribute))
                AddNode(root, domain->name, {nullptr, kLabNode, domain->id});
        }
    }
    // Runs once all first level nodes exist. An order type hangs under the node whose domain
    // equals its own; one belonging to a hidden lab matches none and is not shown.
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *labItem = root->child(i);
        const QString domain = m_nodes[labItem].domain;
        for (CTaskTermRecord *record : LabCatalogue::GetTaskTermList()) {
            if (record->GetClass() == CTaskTermRecord::kOrderType && record->GetDomain() == domain)
                AddProductItems(AddNode(labItem, record->GetName(), {record, kOrderTypeNode, domain}), record);
        }
    }
    root->setExpanded(true);
}

QTreeWidgetItem *CDlg_Class::AddNode(QTreeWidgetItem *parent, const QString &text, CatalogueNode node)
{
    auto *item = new QTreeWidgetItem(parent, {text});
    // Without this flag editItem would open no editor. Labs get it too, so Rename and EndLabelEdit
    // check the kind themselves.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_nodes[item] = std::move(node);
    return item;
}

void CDlg_Class::AddProductItems(QTreeWidgetItem *typeItem, CTaskTermRecord *orderType)
{
    for (CTaskTermRecord *product : CatalogueStore::ProductsOf(orderType->GetId()))
        AddNode(typeItem, product->GetName(), {product, kProductNode, m_nodes[typeItem].domain});
}

// Looks up with find, since operator[] would add an empty node for an unknown item. A null item
// gives null, which lets callers pass currentItem, itemAt or m_clipboard unchecked. The pointer
// stays valid while other nodes are added, until this one is erased.
const CDlg_Class::CatalogueNode *CDlg_Class::NodeOf(QTreeWidgetItem *item) const
{
    const auto found = m_nodes.find(item);
    return found == m_nodes.end() ? nullptr : &found->second;
}

CTaskTermRecord *CDlg_Class::RecordOf(QTreeWidgetItem *item) const
{
    const CatalogueNode *node = NodeOf(item);
    return node ? node->record : nullptr;
}

void CDlg_Class::FillGrid()
{
    m_grid->DeleteNonFixedRows();
    m_caption->clear();
    QTreeWidgetItem *item = m_tree->currentItem();
    const CatalogueNode *node = NodeOf(item);
    if (node) {
        // A lab lists its products by their own domain, not by way of its order types.
        if (node->kind == kLabNode || node->kind == kPublicNode) {
            for (CTaskTermRecord *record : LabCatalogue::GetTaskTermList())
                if (record->GetClass() == CTaskTermRecord::kProduct && record->GetDomain() == node->domain)
                    AddGridRow(record);
            // The caption is the lab's name in all three cases, one level up from an order type
            // and two up from a product.
            m_caption->setText(item->text(0));
        } else if (node->kind == kOrderTypeNode && node->record) {
            for (CTaskTermRecord *product : CatalogueStore::ProductsOf(node->record->GetId()))
                AddGridRow(product);
            m_caption->setText(item->parent()->text(0));
        } else if (node->kind == kProductNode && node->record) {
            AddGridRow(node->record);
            m_caption->setText(item->parent()->parent()->text(0));
        }
    }
    m_grid->Refresh();
}

void CDlg_Class::AddGridRow(CTaskTermRecord *product)
{
    const int row = m_grid->InsertRow(product->GetName());
    // The row carries its record, because sorting by the header moves rows and a row number does
    // not identify a product. The pointer is not owned, so the grid must be refilled when records
    // leave the cache.
    m_grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(product));
    ShowGridValues(row, product);
    // The name is changed in the tree only; the other state bits of the cell are kept.
    m_grid->SetItemState(row, 0, m_grid->GetItemState(row, 0) | GVIS_READONLY);
}

void CDlg_Class::ShowGridValues(int row, CTaskTermRecord *product)
{
    m_grid->SetItemText(row, 1, product->GetPeriod());
    m_grid->SetItemText(row, 2, FormatAmount(product->GetPrice()));
    m_grid->SetItemText(row, 3, FormatAmount(product->GetPricePiece()));
}

// A value changed at another desk since the catalogue was read is kept there,
// and the user is told; so is a write that failed, by its cause.
void CDlg_Class::TellWriteResult(CTableRecord::WriteResult result, const CSaveWait &wait)
{
    if (result == CTableRecord::WriteResult::ChangedElsewhere)
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
    else if (result == CTableRecord::WriteResult::Failed)
        ShowMessageBox(wait.FailureText(), windowTitle());
}

// The grid tells the end of an edit once its editor has closed. The write
// and a message wait in event loops of their own, so the product's row is
// found again after them.
void CDlg_Class::OnGridNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code != GVN_ENDLABELEDIT || nm.iRow < m_grid->GetFixedRowCount())
        return;
    auto *record = reinterpret_cast<CTaskTermRecord *>(m_grid->GetItemData(nm.iRow, 0));
    if (!record)
        return;
    // A price that does not parse is turned down before any write, and the row goes back to the
    // stored values.
    if (m_grid->ColumnAmountRule(nm.iColumn) && !m_grid->GetItemAmount(nm.iRow, nm.iColumn)) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), windowTitle());
        ShowStoredValues(record);
        return;
    }
    CSaveWait wait(this, m_busSend, record);
    const auto result =
        CatalogueStore::SetGridValue(wait, m_busSend, record, nm.iColumn, m_grid->GetItemText(nm.iRow, nm.iColumn));
    // After Done the cell keeps the text as typed. Otherwise the row is filled from the record,
    // which after ChangedElsewhere already holds the other desk's value.
    if (result == CTableRecord::WriteResult::Done)
        return;
    TellWriteResult(result, wait);
    ShowStoredValues(record);
}

// Searches by pointer and reads the record only on a match, so nothing happens when the grid lists
// other products by now.
void CDlg_Class::ShowStoredValues(CTaskTermRecord *product)
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (reinterpret_cast<CTaskTermRecord *>(m_grid->GetItemData(row, 0)) == product) {
            ShowGridValues(row, product);
            m_grid->Refresh();
            return;
        }
    }
}

void CDlg_Class::ShowContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = m_tree->itemAt(pos);
    const CatalogueNode *node = NodeOf(item);
    if (!node)
        return;
    // The commands work on the current item, so the item under the mouse must become it before the
    // menu opens; this also refills the grid.
    m_tree->setCurrentItem(item);
    const CatalogueNode *held = NodeOf(m_clipboard);
    QMenu menu(this);
    const auto pasteAction = [&](bool enabled) { menu.addAction(QStringLiteral("粘贴"), this, &CDlg_Class::Paste)->setEnabled(enabled); };
    if (node->kind == kLabNode || node->kind == kPublicNode) {
        menu.addAction(QStringLiteral("新增订单类型"), this, &CDlg_Class::NewChild);
        // A lab takes only an order type; a product needs an order type above it.
        pasteAction(held && held->kind == kOrderTypeNode);
    } else {
        menu.addAction(QStringLiteral("删除"), this, &CDlg_Class::DeleteSelected);
        menu.addAction(QStringLiteral("重命名"), this, &CDlg_Class::Rename);
        if (node->kind == kOrderTypeNode)
            menu.addAction(QStringLiteral("新增修复体"), this, &CDlg_Class::NewChild);
        menu.addAction(QStringLiteral("复制"), this, &CDlg_Class::Copy);
        menu.addAction(QStringLiteral("剪切"), this, &CDlg_Class::Cut);
        if (node->kind == kOrderTypeNode)
            pasteAction(held != nullptr);
    }
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

// Adds only a tree item with no record, an order type under a lab or a product under an order
// type. The entry is stored when its editor closes, by EndLabelEdit.
void CDlg_Class::NewChild()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const CatalogueNode *node = NodeOf(item);
    if (!node || node->kind == kProductNode)
        return;
    const NodeKind kind = node->kind == kOrderTypeNode ? kProductNode : kOrderTypeNode;
    QTreeWidgetItem *child = AddNode(item, QStringLiteral("新建"), {nullptr, kind, node->domain});
    item->setExpanded(true);
    m_tree->setCurrentItem(child);
    // Set before editItem, since OnEditorClosed relies on all three.
    m_editing = child;
    m_textBeforeEdit = child->text(0);
    m_committed = false;
    m_tree->editItem(child);
}

void CDlg_Class::Rename()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const CatalogueNode *node = NodeOf(item);
    if (!node || (node->kind != kOrderTypeNode && node->kind != kProductNode))
        return;
    m_editing = item;
    m_textBeforeEdit = item->text(0);
    m_committed = false;
    m_tree->editItem(item);
}

void CDlg_Class::OnEditorClosed(bool committed)
{
    QTreeWidgetItem *edited = m_editing;
    // Cleared first, so a further closeEditor for the same edit finds nothing to do.
    m_editing = nullptr;
    m_committed = false;
    if (!edited)
        return;
    // Copied for the callback, because the next edit overwrites the member.
    const QString before = m_textBeforeEdit;
    AfterLabelEdit(m_tree, edited, [this, committed, before](QTreeWidgetItem *item) {
        if (!EndLabelEdit(item, item->text(0), !committed))
            item->setText(0, before);
    });
}

// A node with a record is renamed, one without is inserted. False makes OnEditorClosed put the old
// text back.
bool CDlg_Class::EndLabelEdit(QTreeWidgetItem *item, const QString &text, bool cancelled)
{
    auto found = m_nodes.find(item);
    if (found == m_nodes.end() || (found->second.kind != kOrderTypeNode && found->second.kind != kProductNode))
        return false;
    CatalogueNode &node = found->second;
    if (node.record) {
        if (cancelled)
            return false;
        CSaveWait wait(this, m_busSend, node.record);
        const auto result = CatalogueStore::Rename(wait, m_busSend, node.record, text);
        TellWriteResult(result, wait);
        if (result == CTableRecord::WriteResult::Failed)
            return false;
        // Taken from the record, not from the typed text: after ChangedElsewhere it is the other
        // desk's name.
        item->setText(0, node.record->GetName());
        return true;
    }
    // Esc on a new item does not drop it; it is stored under the default name.
    const QString name = cancelled ? QStringLiteral("新建") : text;
    QString parent;
    if (node.kind == kProductNode) {
        // The product is stored with its order type's id, so an order type that is itself not
        // stored yet cannot take one.
        CTaskTermRecord *orderType = RecordOf(item->parent());
        if (!orderType) {
            ShowMessageBox(QStringLiteral("意外：找不到订单类型！"), windowTitle());
            return true;
        }
        parent = orderType->GetId();
    }
    const int termClass = node.kind == kOrderTypeNode ? CTaskTermRecord::kOrderType : CTaskTermRecord::kProduct;
    CSaveWait wait(this, m_busSend);
    // On failure the record stays null and the item remains; renaming it later comes through here
    // again and retries the insert.
    node.record = CatalogueStore::AddEntry(wait, m_busSend, termClass, name, node.domain, parent);
    if (!node.record)
        ShowMessageBox(wait.FailureText(), windowTitle());
    item->setText(0, name);
    // The selection has not changed, so the new product would not appear in the grid by itself.
    FillGrid();
    return true;
}

// Keeps the item, not a copy of its data: Paste uses the record as it is by then, and ForgetItem
// clears the pointer when the item goes.
void CDlg_Class::Remember(bool cut)
{
    if (NodeOf(m_tree->currentItem())) {
        m_clipboard = m_tree->currentItem();
        m_cutFlag = cut;
    }
}

void CDlg_Class::Paste()
{
    QTreeWidgetItem *targetItem = m_tree->currentItem();
    const CatalogueNode *source = NodeOf(m_clipboard);
    const CatalogueNode *target = NodeOf(targetItem);
    if (!source || !target || !source->record)
        return;
    if (m_cutFlag) {
        for (QTreeWidgetItem *walk = m_clipboard; walk; walk = walk->parent()) {
            if (walk == targetItem) {
                ShowMessageBox(QStringLiteral("无法粘贴：目标条目是源条目的子条目！"), windowTitle());
                return;
            }
        }
    }
    // An order type pasted onto another becomes its sibling under the same lab; otherwise the copy
    // goes under the target.
    QTreeWidgetItem *under = target->kind == kOrderTypeNode && source->kind == kOrderTypeNode ? targetItem->parent() : targetItem;
    const QString parentId = target->kind == kOrderTypeNode && source->kind == kProductNode && target->record
                                 ? target->record->GetId()
                                 : QString();
    // The domain, the cut flag and the source item are held in locals, so the steps after the
    // write use the values it was started with.
    const QString domain = target->domain;
    const bool cut = m_cutFlag;
    QTreeWidgetItem *sourceItem = m_clipboard;
    CSaveWait wait(this, m_busSend);
    const CatalogueStore::PasteResult pasted = CatalogueStore::Paste(wait, m_busSend, source->record, domain, parentId, cut);
    if (!pasted.done) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    // The source's copy comes first, its products after it: an order type with two products gives
    // three entries, the first becoming copyItem and the others its children.
    CTaskTermRecord *copy = pasted.created.front();
    QTreeWidgetItem *copyItem = AddNode(under, copy->GetName(), {copy, NodeKind(copy->GetClass() == CTaskTermRecord::kOrderType ? kOrderTypeNode : kProductNode), domain});
    for (size_t i = 1; i < pasted.created.size(); ++i)
        AddNode(copyItem, pasted.created[i]->GetName(), {pasted.created[i], kProductNode, domain});
    if (cut) {
        // The nodes must go before the item, since ForgetItem walks the children that the delete
        // destroys with it. After a plain copy the clipboard stays, so it can be pasted again.
        ForgetItem(sourceItem);
        delete sourceItem;
        m_clipboard = nullptr;
    }
    FillGrid();
}

void CDlg_Class::DeleteSelected()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!NodeOf(item))
        return;
    if (AskYesNo(QStringLiteral("的确要删除分类：“%1”吗？删除该分类将导致其下的子项目一并被删除！").arg(item->text(0)), QStringLiteral("提示")))
        RemoveItem(item);
}

// The stored entry goes first and the tree follows only on success, so a failed delete leaves the
// item as it was.
bool CDlg_Class::RemoveItem(QTreeWidgetItem *item)
{
    const CatalogueNode *node = NodeOf(item);
    if (!node || !node->record)
        return false;
    CSaveWait wait(this, m_busSend);
    if (!CatalogueStore::Remove(wait, m_busSend, node->record)) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return false;
    }
    // Erased before the delete, so a selection change caused by it finds no node pointing to a
    // freed record.
    ForgetItem(item);
    delete item;
    // The rows may still carry pointers to the removed records and must be rebuilt.
    FillGrid();
    return true;
}

// The item's and its children's nodes; their records have left the cache.
void CDlg_Class::ForgetItem(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        ForgetItem(item->child(i));
    // Checked at every level, so a remembered product is also dropped when its order type is
    // removed.
    if (m_clipboard == item)
        m_clipboard = nullptr;
    m_nodes.erase(item);
}
