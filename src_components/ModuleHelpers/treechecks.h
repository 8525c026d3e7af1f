// Check marks of a two-level tree (categories over their items): ticking a
// category ticks all its items; an item's change ticks its category exactly
// when all the category's items are ticked.
#pragma once

#include <QTreeWidgetItem>

// Call from the tree's itemChanged while a guard keeps the marks set here
// from calling again.
inline void SpreadTreeCheck(QTreeWidgetItem *item)
{
    const Qt::CheckState state = item->checkState(0);
    if (!item->parent()) {
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setCheckState(0, state);
        return;
    }
    QTreeWidgetItem *category = item->parent();
    bool all = state == Qt::Checked;
    for (int i = 0; all && i < category->childCount(); ++i)
        all = category->child(i)->checkState(0) == Qt::Checked;
    category->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
}
