// The charge categories (types 0, 1 and 2) below a parent, depth first in
// cache order, as every tree of the price-list windows shows them.
#pragma once

#include "chargecache.h"

namespace CategoryWalk {

// add(category, parent) puts the category under parent and returns its own
// handle. False at a category that is its own parent: the walk stops there,
// its item already added.
template <typename Handle, typename Add>
bool Walk(CChargeCache &cache, const QString &parentId, Handle parent, Add add)
{
    for (CCategoryRecord *category : cache.GetCategories(true)) {
        if (category->GetType() < 0 || category->GetParent() != parentId)
            continue;
        Handle child = add(category, parent);
        if (category->GetId() == parentId)
            return false;
        if (!Walk(cache, category->GetId(), child, add))
            return false;
    }
    return true;
}

} // namespace CategoryWalk

class Nettleby;
class QIcon;

namespace CategoryWalk {

// The 16 × 16 picture of a charge category's type: 0 ordinary, 1
// registration fee, 2 quick charge; the ordinary one for any other.
const QIcon &TypeIcon(int type);

// The tree combo's root item and the charge categories below it, each with
// its record as item data; a damaged tree is told with "数据异常！".
void FillCombo(Nettleby *combo, CChargeCache &cache, const QString &rootText, const QString &caption);

} // namespace CategoryWalk
