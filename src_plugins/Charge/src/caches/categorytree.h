// The charge categories as a tree of items below a given item, each item
// keeping its category (Qt::UserRole, as void *).
#pragma once

#include <QString>

#include <functional>

class CChargeCache;
class CCategoryRecord;
class QTreeWidgetItem;

namespace CategoryTree {

// The offered categories below parentId, in cache order, recursively. A
// category that is its own parent stops the fill with a message under the
// caption: false.
bool Fill(CChargeCache &cache, QTreeWidgetItem *item, const QString &parentId,
          const std::function<bool(CCategoryRecord *)> &offered, const QString &caption);
CCategoryRecord *CategoryOf(const QTreeWidgetItem *item);   // nullptr for the root

} // namespace CategoryTree
