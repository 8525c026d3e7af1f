#include "afterlabeledit.h"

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
    QMetaObject::invokeMethod(
        tree,
        [tree, item, store = std::move(store)] {
            if (InTree(tree, item))
                store(item);
        },
        Qt::QueuedConnection);
}
