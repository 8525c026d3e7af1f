// Check marks of a tree of groups over their items (two levels, or a top
// item "全部" over groups): ticking an item with children ticks all below it;
// a leaf's change ticks its parent exactly when all the parent's children
// are ticked.
#pragma once

#include <QTreeWidgetItem>

inline void SpreadTreeCheckDown(QTreeWidgetItem *item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        SpreadTreeCheckDown(item->child(i), state);
    }
}

// Call from the tree's itemChanged while a guard keeps the marks set here
// from calling again.
inline void SpreadTreeCheck(QTreeWidgetItem *item)
{
    const Qt::CheckState state = item->checkState(0);
    if (item->childCount() > 0 || !item->parent()) {
        SpreadTreeCheckDown(item, state);
        return;
    }
    QTreeWidgetItem *category = item->parent();
    bool all = state == Qt::Checked;
    for (int i = 0; all && i < category->childCount(); ++i)
        all = category->child(i)->checkState(0) == Qt::Checked;
    category->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
}
