// Editing the category tree of the item master: new, rename, delete with
// the subtree, cut and paste, moving among siblings, state flags and drag
// and drop. Each change is stored first; the tree, the cache and the form's
// category box follow only when it was. The writes wait for the database off
// the interface thread, so a locked table leaves the window painted.
#include "cdlg_store_code.h"

#include "afterlabeledit.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "nettleby.h"
#include "savewait.h"
#include "storeitemdata.h"
#include "systemtexts.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <optional>
#include <utility>

namespace {

// Turns label edits, menu actions and drops on the category tree into database writes run through
// StoreTreeChange, then carries a stored change over to the shared cache and the nodes. A node is
// tied to its category by the id in Qt::UserRole, which NodeCategory looks up in the cache; a node
// without an id is a new category still waiting for its name. Paste, up, down and drop all end in
// MoveCategory, which replaces the node with a new one, so a pointer to the old node is dead after
// a successful move. m_selectedNode and m_cutNode are plain pointers into the tree and must be
// cleared or redirected before their node is deleted.
constexpr int kHiddenBit = 1;
constexpr int kPrescriptionBit = 2;
// The gap between a new category's code and its last sibling's leaves room for moves, which use a
// neighbour's code + 1: between 10 and 15 a moved node gets 11.
constexpr int kCodeStep = 5;
// Milliseconds a drag has to rest on a closed node before it opens.
constexpr int kExpandDelay = 2000;

// The label editor keeps the typed text for the dialog, which stores it once
// the editor has closed.
class CategoryLabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Leaves the model alone, so the node shows its old name until AcceptLabel has stored the new
    // one. A cancelled edit does not come through here, and m_typed stays empty.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_typed = line->text();
    }
    // Empties the store while reading it; otherwise a cancelled edit would pick up the text of the
    // edit before.
    std::optional<QString> TakeTyped() { return std::exchange(m_typed, std::nullopt); }

private:
    // Mutable because setModelData is const in the base class. No value means cancelled, which is
    // not the same as an empty text that was committed.
    mutable std::optional<QString> m_typed;
};

// A folder; deeper categories in another colour; hidden ones pale and
// struck through; prescription ones with a red cross.
QIcon CategoryIcon(bool topLevel, bool hidden, bool prescription)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QColor fill = topLevel ? QColor(230, 180, 60) : QColor(120, 170, 220);
    if (hidden)
        fill = fill.lighter(150);
    p.setPen(QColor(90, 70, 40));
    p.setBrush(fill);
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 5, 2);
    if (hidden) {
        p.setPen(QPen(Qt::darkGray, 1.5));
        p.drawLine(1, 14, 14, 4);
    }
    if (prescription) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(11, 6, 11, 14);
        p.drawLine(7, 10, 15, 10);
    }
    return QIcon(pixmap);
}

// Walks up the parents from the node, and a node counts as below itself. Callers rely on that to
// refuse a move onto the node itself and to drop pointers to the very node being deleted.
bool IsBelow(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor)
{
    for (const QTreeWidgetItem *at = node; at; at = at->parent()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

// Parents come before their children in the list. A node without a category adds no id, but its
// children are still visited.
void CollectIds(QTreeWidgetItem *node, const CDlg_Store_Code &owner, QStringList &ids)
{
    if (const StockCategory category = owner.NodeCategory(node))
        ids << category->GetId();
    for (int i = 0; i < node->childCount(); ++i)
        CollectIds(node->child(i), owner, ids);
}

} // namespace

// Index into the list made by CategoryIcons: +1 hidden, +2 below top level, +4 prescription. A
// deeper category with state 3 gives 2 + 1 + 4 = 7. The hidden bit is added as it is, which works
// only while its value is 1.
int CDlg_Store_Code::CategoryImage(bool topLevel, int state)
{
    return (topLevel ? 0 : 2) + (state & kHiddenBit) + (state & kPrescriptionBit ? 4 : 0);
}

QList<QIcon> CDlg_Store_Code::CategoryIcons()
{
    QList<QIcon> icons;
    // The reverse of CategoryImage, to be changed together with it: image 5 has 5 % 4 = 1, so top
    // level, is odd, so hidden, and is at least 4, so prescription.
    for (int image = 0; image < 8; ++image)
        icons << CategoryIcon(image % 4 < 2, image & 1, image >= 4);
    return icons;
}

void CDlg_Store_Code::SetUpTreeEditing()
{
    auto *delegate = new CategoryLabelDelegate(m_tree);
    m_tree->setItemDelegate(delegate);
    // Stored after the editor has gone: the wait and a message about a
    // failure must not close or commit the editor once more.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this, delegate] {
        // Node and text are both taken while the editor closes, so the deferred part does not
        // depend on what is current later.
        QTreeWidgetItem *node = m_tree->currentItem();
        const std::optional<QString> typed = delegate->TakeTyped();
        AfterLabelEdit(m_tree, node, [this, typed](QTreeWidgetItem *edited) {
            // AcceptLabel goes first because it gives a new node its id; LabelEditClosed removes a
            // node that still has none.
            if (typed)
                AcceptLabel(edited, *typed);
            LabelEditClosed(edited);
        });
    });
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CDlg_Store_Code::ShowContextMenu);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setAutoExpandDelay(kExpandDelay);
    // Drop events of a scroll area arrive at its viewport, so a filter on the tree itself would
    // miss them.
    m_tree->viewport()->installEventFilter(this);
    // A change that m_selectedNode already reflects is skipped. When SelectCategoryNode refuses,
    // the old item becomes current again with signals blocked, or the reset would run this handler
    // a second time.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
        if (current != m_selectedNode && !SelectCategoryNode(current)) {
            const QSignalBlocker blocker(m_tree);
            m_tree->setCurrentItem(previous);
        }
    });
}

// The drop is the dialog's own move; the view never moves nodes itself.
bool CDlg_Store_Code::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        QTreeWidgetItem *target = m_tree->itemAt(drop->position().toPoint());
        QTreeWidgetItem *dragged = m_tree->currentItem();
        // A drag that ends as a move makes the source view remove the dragged rows itself, on top
        // of what DropCategory did. Returning true below also keeps the event from the view's own
        // drop handling.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // A drop on the empty area has no target and changes nothing.
        if (dragged && target)
            DropCategory(dragged, target);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Null stands for the root as well as for a node not stored yet, so callers that must tell the two
// apart compare with m_root themselves.
StockCategory CDlg_Store_Code::NodeCategory(QTreeWidgetItem *node) const
{
    if (!node || node == m_root)
        return nullptr;
    const QString id = node->data(0, Qt::UserRole).toString();
    return id.isEmpty() ? nullptr : m_context.cache.FindStoreCategory(id);
}

// Searches the whole tree node by node and skips the root; nullptr when no other node carries the
// id.
QTreeWidgetItem *CDlg_Store_Code::FindNode(const QString &categoryId) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it) != m_root && (*it)->data(0, Qt::UserRole).toString() == categoryId)
            return *it;
    }
    return nullptr;
}

// A negative index or one past the end appends. The parent decides the icon, and children are not
// added here: MoveCategory calls FillTree for them.
QTreeWidgetItem *CDlg_Store_Code::AddNode(QTreeWidgetItem *parent, const StockCategory &category, int index)
{
    auto *node = new QTreeWidgetItem(QStringList{category->GetName()});
    node->setData(0, Qt::UserRole, category->GetId());
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->setIcon(0, m_images.value(CategoryImage(parent == m_root, category->GetState())));
    if (index < 0 || index > parent->childCount())
        parent->addChild(node);
    else
        parent->insertChild(index, node);
    return node;
}

// Adds a node to the tree only, without id or name. AcceptLabel stores it under its parent once a
// name is typed, and LabelEditClosed takes it away if that fails or the edit is cancelled.
QTreeWidgetItem *CDlg_Store_Code::OnNewCategory()
{
    QTreeWidgetItem *parent = m_tree->currentItem();
    if (!parent)
        return nullptr;
    auto *node = new QTreeWidgetItem(parent, QStringList{QString()});
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    // 0 and 2 are the CategoryImage values for state 0; AcceptLabel sets the final icon, as the
    // state may be taken over from the parent.
    node->setIcon(0, m_images.value(parent == m_root ? 0 : 2));
    parent->setExpanded(true);
    SelectCategoryNode(node);
    // In a hidden window no editor opens; the caller can pass the returned node to AcceptLabel
    // itself.
    if (isVisible())
        m_tree->editItem(node);
    return node;
}

// Renames when the node already has a category and inserts a new one when it has not. False means
// nothing was stored and the node keeps its text; an empty name is refused without a message.
bool CDlg_Store_Code::AcceptLabel(QTreeWidgetItem *node, const QString &text)
{
    if (!node || node == m_root || text.isEmpty())
        return false;
    if (const StockCategory category = NodeCategory(node)) {
        const QString id = category->GetId();
        if (!StoreTreeChange([&] { return StoreItemData::RenameCategory(m_context.busSend, id, text); }))
            return false;
        category->SetName(text);
        node->setText(0, text);
        RebuildBox();
        return true;
    }
    // Directly below the root there is no parent category, and the empty parent id marks the top
    // level.
    const StockCategory parent = NodeCategory(node->parent());
    const QString parentId = parent ? parent->GetId() : QString();
    // With 10 as the last child code the new category gets 15 and so sorts behind its siblings.
    const int code = m_context.cache.GetLastChildCode(parentId) + kCodeStep;
    // A new category starts with its parent's flags, so one made below a hidden category is hidden
    // too.
    const int state = parent ? parent->GetState() : 0;
    StockCategory category;
    if (!StoreTreeChange([&] {
            category = StoreItemData::InsertCategory(m_context.busSend, text, parentId, state, code);
            return category != nullptr;
        }))
        return false;
    // The cache has to know the category before the node gets its id, since NodeCategory finds it
    // there.
    m_context.cache.AppendCategory(category);
    node->setData(0, Qt::UserRole, category->GetId());
    node->setText(0, text);
    node->setIcon(0, m_images.value(CategoryImage(node->parent() == m_root, category->GetState())));
    RebuildBox();
    return true;
}

// A new node whose name was not stored leaves the tree again.
void CDlg_Store_Code::LabelEditClosed(QTreeWidgetItem *node)
{
    if (!node || node == m_root || NodeCategory(node))
        return;
    // Read before the delete, as the parent cannot be asked for afterwards.
    QTreeWidgetItem *parent = node->parent();
    if (m_cutNode == node)
        m_cutNode = nullptr;
    if (m_selectedNode == node)
        m_selectedNode = nullptr;
    {
        // Deleting the current item would emit currentItemChanged in the middle of the removal.
        // With signals blocked the parent has to be selected by hand below.
        const QSignalBlocker blocker(m_tree);
        delete node;
    }
    SelectCategoryNode(parent);
}

bool CDlg_Store_Code::OnDeleteCategory(QTreeWidgetItem *node)
{
    const StockCategory category = NodeCategory(node);
    if (!category)
        return false;
    if (ShowMessageBox(QStringLiteral("的确要删除：“%1”吗？").arg(node->text(0)), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return false;
    // One item anywhere in the subtree stops the deletion, not just one in the category itself.
    // The check runs on the cache before anything is written.
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        if (m_context.cache.IsSameOrSubCategory(item->GetClass(), category->GetId())) {
            ShowMessageBox(QStringLiteral("该分类下存在物品设置，不能被删除！"), windowTitle());
            return false;
        }
    }
    // Collected while nodes and cache are still complete; the same list then serves the database
    // and the cache.
    QStringList ids;
    CollectIds(node, *this, ids);
    if (!StoreTreeChange([&] { return StoreItemData::DeleteCategories(m_context.busSend, ids); }))
        return false;
    for (const QString &id : ids)
        m_context.cache.RemoveCategory(m_context.cache.FindStoreCategory(id));
    // Covers the deleted node and everything under it, and must come before the delete because
    // IsBelow walks the nodes.
    if (m_cutNode && IsBelow(m_cutNode, node))
        m_cutNode = nullptr;
    QTreeWidgetItem *parent = node->parent();
    // Remembered now, since m_selectedNode is cleared next. A selection outside the deleted
    // subtree stays as it is.
    const bool selected = m_selectedNode && IsBelow(m_selectedNode, node);
    if (selected)
        m_selectedNode = nullptr;
    {
        const QSignalBlocker blocker(m_tree);
        delete node;
    }
    RebuildBox();
    if (selected)
        SelectCategoryNode(parent);
    return true;
}

// Moves the cut node to the end of the current node's children. The cut mark survives a failed
// move, so the paste can be tried again on another target.
bool CDlg_Store_Code::OnPasteCategory()
{
    QTreeWidgetItem *target = m_tree->currentItem();
    if (!m_cutNode || !target)
        return false;
    QTreeWidgetItem *cut = m_cutNode;
    const bool moved = MoveCategory(cut, target, Place::Last, nullptr);
    if (moved)
        m_cutNode = nullptr;
    return moved;
}

bool CDlg_Store_Code::OnMoveUp(QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    const int index = parent ? parent->indexOfChild(node) : -1;
    if (index < 1)
        return false;
    // Going up one place means following the sibling two places above. With codes 5, 10, 15 the
    // third node is put after the first and gets 6, ahead of 10. The second node has no such
    // sibling and becomes the first child instead.
    if (index >= 2)
        return MoveCategory(node, parent, Place::After, parent->child(index - 2));
    return MoveCategory(node, parent, Place::First, nullptr);
}

bool CDlg_Store_Code::OnMoveDown(QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    if (!parent || parent->indexOfChild(node) + 1 >= parent->childCount())
        return false;
    // Following the next sibling moves the node down one place: with codes 5, 10, 15 the first
    // node gets 11.
    return MoveCategory(node, parent, Place::After, parent->child(parent->indexOfChild(node) + 1));
}

bool CDlg_Store_Code::DropCategory(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    // A drop on the node itself ends silently, as it is easily made by a short drag; only a drop
    // on one of its descendants brings the message.
    if (!dragged || !target || IsBelow(target, dragged)) {
        if (dragged && target && target != dragged)
            ShowMessageBox(QStringLiteral("无法移动：目标条目是源条目的子条目！"), windowTitle());
        return false;
    }
    target->setExpanded(true);
    return MoveCategory(dragged, target, Place::Last, nullptr);
}

// Gives the category a new parent and code and rebuilds its nodes there. With Place::After the
// sibling must be a stored child of newParent; for the other places it is not read. On success the
// passed node has been deleted, on failure it is unchanged.
bool CDlg_Store_Code::MoveCategory(QTreeWidgetItem *node, QTreeWidgetItem *newParent, Place place, QTreeWidgetItem *after)
{
    const StockCategory category = NodeCategory(node);
    if (!category || !newParent)
        return false;
    // Placing a category under itself or its own descendant would cut the subtree off from the
    // root.
    if (IsBelow(newParent, node)) {
        ShowMessageBox(QStringLiteral("无法移动：目标条目是源条目的子条目！"), windowTitle());
        return false;
    }
    const StockCategory parentCategory = NodeCategory(newParent);
    // A new node not stored yet has no id that could serve as a parent.
    if (newParent != m_root && !parentCategory)
        return false;
    const QString parentId = parentCategory ? parentCategory->GetId() : QString();
    int code = 0;
    int index = -1;
    if (place == Place::First) {
        code = m_context.cache.GetFirstChildCode(parentId) - 1;
        index = 0;
    } else if (place == Place::Last) {
        // The index stays -1, which makes AddNode append.
        code = m_context.cache.GetLastChildCode(parentId) + 1;
    } else {
        const StockCategory sibling = NodeCategory(after);
        if (!sibling)
            return false;
        code = sibling->GetCode() + 1;
        // Counted while the old node is still in place. Moving A behind B in A, B, C gives index
        // 2: first A, B, A, C, then B, A, C once the old A is deleted.
        index = newParent->indexOfChild(after) + 1;
    }
    const QString id = category->GetId();
    if (!StoreTreeChange([&] { return StoreItemData::MoveCategory(m_context.busSend, id, parentId, code); }))
        return false;
    category->SetParent(parentId);
    category->SetCode(code);
    // Parent and code are set beforehand, so the cache places the record by its new values.
    m_context.cache.RepositionCategory(category);

    if (m_cutNode && IsBelow(m_cutNode, node))
        m_cutNode = nullptr;
    // Blocked to the end of the method: neither the delete nor setCurrentItem reaches the
    // currentItemChanged handler, so the selection and the item list are brought up to date by
    // hand.
    const QSignalBlocker blocker(m_tree);
    // A new node rather than the old one moved, so that the icon fits the new depth; FillTree then
    // adds the descendants anew.
    QTreeWidgetItem *moved = AddNode(newParent, category, index);
    FillTree(moved, category->GetId());
    m_selectedNode = nullptr;
    delete node;
    m_selectedNode = moved;
    m_tree->setCurrentItem(moved);
    ListItems(moved);
    m_grid->Refresh();
    RebuildBox();
    return true;
}

// The bit is a mask, not a position, and only that flag flips: state 3 with bit 1 becomes 2.
// Subcategories keep their own state.
bool CDlg_Store_Code::OnToggleState(QTreeWidgetItem *node, int bit)
{
    const StockCategory category = NodeCategory(node);
    if (!category)
        return false;
    const int state = category->GetState() ^ bit;
    const QString id = category->GetId();
    if (!StoreTreeChange([&] { return StoreItemData::SetCategoryState(m_context.busSend, id, state); }))
        return false;
    category->SetState(state);
    node->setIcon(0, m_images.value(CategoryImage(node->parent() == m_root, state)));
    return true;
}

// The write waits off the interface thread; a failure is told by its cause.
bool CDlg_Store_Code::StoreTreeChange(const std::function<bool()> &write)
{
    CSaveWait wait(this, m_context.busSend);
    // The callback runs off the interface thread, so it should hold database work only and leave
    // widgets and cache to the code after it.
    if (wait.Run(write))
        return true;
    // The user has been told by the time false is returned, so callers just stop without a message
    // of their own.
    ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(SystemText::kOperationFailed), windowTitle());
    return false;
}

void CDlg_Store_Code::ShowContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *node = m_tree->itemAt(pos);
    // New and paste act on the tree's current item instead of a passed node, so the clicked node
    // has to be selected first; if that is refused, no menu appears.
    if (!node || !SelectCategoryNode(node))
        return;
    const StockCategory category = NodeCategory(node);
    if (node != m_root && !category)
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("新建分类"), this, [this] { OnNewCategory(); });
    if (node == m_root) {
        menu.addAction(QStringLiteral("粘贴"), this, [this] { OnPasteCategory(); })->setEnabled(m_cutNode != nullptr);
    } else {
        QTreeWidgetItem *parent = node->parent();
        const int index = parent->indexOfChild(node);
        menu.addAction(QStringLiteral("删除"), this, [this, node] { OnDeleteCategory(node); });
        menu.addAction(QStringLiteral("剪切"), this, [this, node] { OnCutCategory(node); });
        menu.addAction(QStringLiteral("粘贴"), this, [this] { OnPasteCategory(); })->setEnabled(m_cutNode != nullptr);
        // The same limits as in OnMoveUp and OnMoveDown, shown in advance as disabled entries.
        menu.addAction(QStringLiteral("位置上移"), this, [this, node] { OnMoveUp(node); })->setEnabled(index > 0);
        menu.addAction(QStringLiteral("位置下移"), this, [this, node] { OnMoveDown(node); })
            ->setEnabled(index + 1 < parent->childCount());
        menu.addAction(QStringLiteral("重命名"), this, [this, node] { m_tree->editItem(node); });
        QAction *hidden = menu.addAction(QStringLiteral("设置为隐藏"), this, [this, node] { OnToggleState(node, kHiddenBit); });
        hidden->setCheckable(true);
        // The menu is built anew each time, so the tick is read from the category's state and
        // needs no update after a toggle.
        hidden->setChecked(category->GetState() & kHiddenBit);
        QAction *prescription = menu.addAction(QStringLiteral("设置为处方时显示"), this,
                                               [this, node] { OnToggleState(node, kPrescriptionBit); });
        prescription->setCheckable(true);
        prescription->setChecked(category->GetState() & kPrescriptionBit);
    }
    // The position is relative to the viewport, as itemAt above expects too. exec returns only
    // after the menu has closed, so the captured node is still the one clicked when an action
    // runs.
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}
