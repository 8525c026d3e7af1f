/*
 * Hangs the cached categories below a tree item, parent by parent, and leaves in each new item a
 * pointer from which CategoryOf finds the category again.
 */
#include "categorytree.h"

#include "chargecache.h"

#include "messagebox.h"

#include <QTreeWidgetItem>

namespace CategoryTree {

bool Fill(CChargeCache &cache, QTreeWidgetItem *item, const QString &parentId,
          const std::function<bool(CCategoryRecord *)> &offered, const QString &caption)
{
    for (CCategoryRecord *category : cache.GetCategories(true)) {
        if (category->GetParent() != parentId || !offered(category))
            continue;
        auto *child = new QTreeWidgetItem(item, QStringList(category->GetName()));
        // The record still belongs to the cache, so what CategoryOf returns is good only as long
        // as the cache keeps that record.
        child->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(category)));
        if (category->GetId() == parentId) {
            ShowMessageBox(QStringLiteral("收费分类数据有异常，不能完全加载!"), caption);
            return false;
        }
        if (!Fill(cache, child, category->GetId(), offered, caption))
            return false;
    }
    return true;
}

CCategoryRecord *CategoryOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<CCategoryRecord *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

} // namespace CategoryTree
