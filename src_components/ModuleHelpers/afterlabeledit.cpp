#include "afterlabeledit.h"

#include "waitgate.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

bool InTree(QTreeWidget *tree, const QTreeWidgetItem *item)
{
    if (!tree || !item)
        return false;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (*it == item)
            return true;
    }
    return false;
}

void AfterLabelEdit(QTreeWidget *tree, QTreeWidgetItem *item, std::function<void(QTreeWidgetItem *)> store)
{
    // The editor may close inside a save's wait (its focus taken by a box):
    // the label's own save waits for that one's end.
    CWaitGate::Post(tree, [tree, item, store = std::move(store)] {
        if (InTree(tree, item))
            store(item);
    });
}
