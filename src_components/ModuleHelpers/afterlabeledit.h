// A tree label's edit is stored once its editor has gone. The save waits for
// the database in an event loop of its own; run inside the editor's close, that
// loop would deliver the editor's queued close to a deleted editor.
//
//   connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
//       const QString typed = m_typed;
//       AfterLabelEdit(m_tree, m_tree->currentItem(), [this, typed](QTreeWidgetItem *item) { Store(item, typed); });
//   });
#pragma once

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// Whether the item is still one of the tree's.
bool InTree(QTreeWidget *tree, const QTreeWidgetItem *item);
// Runs store with the item from the event loop, when the item is still in the tree.
void AfterLabelEdit(QTreeWidget *tree, QTreeWidgetItem *item, std::function<void(QTreeWidgetItem *)> store);
