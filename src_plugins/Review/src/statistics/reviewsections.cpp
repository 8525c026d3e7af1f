// See reviewsections.h.
#include "reviewsections.h"

#include "checkright.h"
#include "nettleby.h"
#include "nettlebydroplist.h"
#include "sqlquote.h"

#include <QStringList>

namespace ReviewSections {

namespace {

constexpr int kRightOwnBranchOnly = 1862;

} // namespace

QString BuildSectionCondition(PFN_BUS_SEND busSend, const Nettleby &tree)
{
    const QStandardItem *root = tree.GetTree()->GetRootItem();
    // A ticked root stands for no restriction unless the user holds right 1862; then the ticked
    // items are listed even under a ticked root.
    if (root && tree.IsItemChecked(root) && !CheckRight(busSend, kRightOwnBranchOnly, false))
        return QStringLiteral("1=1");
    QStringList ids;
    for (const QStandardItem *item = tree.GetFirstCheckedItem(); item; item = tree.GetNextCheckedItem(item)) {
        // An item without branch data, such as the root, adds nothing to the list.
        if (const auto *branch = reinterpret_cast<const DOMAIN_ITEM *>(tree.GetItemData(item)))
            ids << SqlQuote(branch->id);
    }
    // The empty string tells the caller that nothing is ticked. It must not reach a statement,
    // where it would mean the rows without a branch.
    if (ids.isEmpty())
        return QString();
    return QStringLiteral("section IN(%1)").arg(ids.join(QLatin1Char(',')));
}

} // namespace ReviewSections
