// Tree of the tree combo. A click on an item's check box only toggles it;
// a click on its text picks it.
#include "nettlebydroplist.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {
// Must differ from the role Nettleby uses on the same items, UserRole + 2, or a stored number
// would pass for a check state.
constexpr int kDataRole = Qt::UserRole + 1;
}

NettlebyDropList::NettlebyDropList(QWidget *parent)
    : QTreeView(parent), m_items(new QStandardItemModel(this))
{
    setModel(m_items);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
}

// Flags and check state are set before the item joins the model, so they fire no itemChanged. A
// given after counts only when it has the same parent; otherwise the item goes to the end.
QStandardItem *NettlebyDropList::InsertItem(const QString &text, QStandardItem *parent,
                                            QStandardItem *after)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setCheckable(m_checkable);
    if (m_checkable)
        item->setCheckState(Qt::Unchecked);
    QStandardItem *host = parent ? parent : m_items->invisibleRootItem();
    if (after && after->parent() == parent)
        host->insertRow(after->row() + 1, item);
    else
        host->appendRow(item);
    return item;
}

// Removing the row destroys the item and everything below it, so pointers to them must not be used
// afterwards.
bool NettlebyDropList::DeleteItem(QStandardItem *item)
{
    if (!item)
        return false;
    QStandardItem *host = item->parent() ? item->parent() : m_items->invisibleRootItem();
    host->removeRow(item->row());
    return true;
}

void NettlebyDropList::DeleteAllItems()
{
    m_items->clear();
}

bool NettlebyDropList::SetItemData(QStandardItem *item, intptr_t data)
{
    if (!item)
        return false;
    item->setData(QVariant::fromValue<qint64>(data), kDataRole);
    return true;
}

// 0 stands for a null item and for one with no number, so a stored 0 can't be told from these.
intptr_t NettlebyDropList::GetItemData(const QStandardItem *item) const
{
    return item ? static_cast<intptr_t>(item->data(kDataRole).toLongLong()) : 0;
}

QString NettlebyDropList::GetItemText(const QStandardItem *item) const
{
    return item ? item->text() : QString();
}

bool NettlebyDropList::SetItemText(QStandardItem *item, const QString &text)
{
    if (!item)
        return false;
    item->setText(text);
    return true;
}

QStandardItem *NettlebyDropList::GetRootItem() const
{
    return m_items->item(0);
}

QStandardItem *NettlebyDropList::GetParentItem(const QStandardItem *item) const
{
    return item ? item->parent() : nullptr;
}

QStandardItem *NettlebyDropList::GetChildItem(const QStandardItem *item) const
{
    return item && item->hasChildren() ? item->child(0) : nullptr;
}

QStandardItem *NettlebyDropList::GetNextSiblingItem(const QStandardItem *item) const
{
    if (!item)
        return nullptr;
    // Top-level items report no parent, so the invisible root stands in. Past the last row child()
    // gives null, which ends the search at this level.
    const QStandardItem *host = item->parent() ? item->parent() : m_items->invisibleRootItem();
    return host->child(item->row() + 1);
}

bool NettlebyDropList::ItemHasChildren(const QStandardItem *item) const
{
    return item && item->hasChildren();
}

QStandardItem *NettlebyDropList::GetNextItem(const QStandardItem *item) const
{
    if (!item)
        return GetRootItem();
    if (item->hasChildren())
        return item->child(0);
    // Climbs until some level has a next sibling: after the last doctor of 内科 it goes up to 内科 and
    // on to 外科. Past the last top item the result is null.
    for (const QStandardItem *at = item; at; at = at->parent()) {
        if (QStandardItem *next = GetNextSiblingItem(at))
            return next;
    }
    return nullptr;
}

QStandardItem *NettlebyDropList::GetSelectedItem() const
{
    return m_items->itemFromIndex(currentIndex());
}

// Opens the ancestors so the item can be seen, but not the item itself. Null clears the current
// item and returns false.
bool NettlebyDropList::SelectItem(QStandardItem *item)
{
    if (!item) {
        setCurrentIndex(QModelIndex());
        return false;
    }
    for (QStandardItem *up = item->parent(); up; up = up->parent())
        expand(up->index());
    setCurrentIndex(item->index());
    return true;
}

bool NettlebyDropList::Expand(QStandardItem *item, bool open)
{
    if (!item)
        return false;
    setExpanded(item->index(), open);
    return true;
}

bool NettlebyDropList::OnCheckIndicator(const QModelIndex &index, const QPoint &pos) const
{
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    // Describes the item to the style as one with a check box and text, so the style gives the
    // place of the box. The 2 extra pixels per side keep a near miss from picking the item.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.adjusted(-2, -2, 2, 2).contains(pos);
}

void NettlebyDropList::mouseReleaseEvent(QMouseEvent *event)
{
    // Both are read before the base class handles the release, because that may toggle the box and
    // run code listening to the model.
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool onBox = OnCheckIndicator(index, event->position().toPoint());
    QTreeView::mouseReleaseEvent(event);
    if (index.isValid() && !onBox && event->button() == Qt::LeftButton)
        emit picked(m_items->itemFromIndex(index));
}

void NettlebyDropList::keyPressEvent(QKeyEvent *event)
{
    // Enter with a current item is used up here and doesn't reach the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit picked(GetSelectedItem());
        return;
    }
    QTreeView::keyPressEvent(event);
}
