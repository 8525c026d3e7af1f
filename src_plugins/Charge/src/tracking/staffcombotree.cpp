/*
 * Fills a staff picker and reads its ticks back as ids. The two halves meet in the item data: 0
 * for the root, the address of a WORKER_ITEM for a worker.
 */
#include "staffcombotree.h"

#include "nettleby.h"

namespace StaffComboTree {

namespace {
const char kStaffComboAll[] = "全部";
}

void Fill(PFN_BUS_SEND busSend, Nettleby *box, WORKER_LIST &list, int mask)
{
    box->SetHasCheckboxes(true);
    QStandardItem *root = box->AddString(QString::fromUtf8(kStaffComboAll));
    box->SetItemData(root, 0);
    box->SelectString(QString::fromLatin1(Nettleby::RootString));
    BusSend<PM_STAFF_LIST_ACTIVE>(busSend, mask, &list);
    // Addresses are taken only once the list is complete; changing the list later could leave the
    // items pointing at workers that have moved.
    for (WORKER_ITEM &worker : list)
        box->SetItemData(box->AddString(QString::fromUtf8(kStaffComboAll) + QLatin1Char('/') + worker.name),
                         reinterpret_cast<intptr_t>(&worker));
    box->ExpandBranch(root);
}

QStringList CheckedIds(const Nettleby *box)
{
    QStringList ids;
    QStandardItem *root = box->GetNextItem(nullptr);
    if (!root || box->IsItemChecked(root))
        return ids;   // everyone: no condition
    for (QStandardItem *item = box->GetFirstCheckedItem(); item; item = box->GetNextCheckedItem(item)) {
        // An item with data 0 stands for no worker and adds no id.
        if (const auto *worker = reinterpret_cast<const WORKER_ITEM *>(box->GetItemData(item)))
            ids << worker->id;
    }
    return ids;
}

} // namespace StaffComboTree
