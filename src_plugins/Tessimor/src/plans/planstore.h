// Writes of the plan editor: a plan with its changed special discounts in one
// transaction, a plan's delete with its items, one item's delete. The caches of
// this workstation take the written rows only after the commit, and the other
// workstations are told after it too.
#pragma once

#include "bus.h"
#include "plancache.h"

#include <QString>

#include <vector>

class CPlanStore {
public:
    CPlanStore(PFN_BUS_SEND busSend, CPlanCache &cache);

    enum class Outcome { Done, Duplicate, InUse, ChangedElsewhere, ItemFailed, Failed, NoDatabase };

    // An item to write: a new one carries no id yet.
    struct ItemWrite {
        DiscountItemEntry record;
        bool isNew = false;
    };

    // The edited copy of a plan and its changed items; on Done the new ids are
    // set in the copies and the copies are what the caches hold. failedItem is
    // the index of the item whose write failed (ItemFailed).
    Outcome Save(const PlanEntry &plan, bool isNew, std::vector<ItemWrite> &items, int *failedItem = nullptr);
    // The plan row and its items, unless a card of that type was issued.
    Outcome DeletePlan(const QString &planId);
    Outcome DeleteItem(const QString &itemId);

    // Save and DeletePlan in two halves, for a window waiting off the
    // interface thread: the database part (caches untouched, nothing sent),
    // then after Done the caches and the other workstations.
    Outcome Write(const PlanEntry &plan, bool isNew, std::vector<ItemWrite> &items, int *failedItem = nullptr);
    void Publish(const PlanEntry &plan, bool isNew, const std::vector<ItemWrite> &items);
    Outcome DeleteStored(const QString &planId, std::vector<QString> &itemIds);
    void PublishDeleted(const QString &planId, const std::vector<QString> &itemIds);
    Outcome DeleteItemStored(const QString &itemId);
    void PublishItemDeleted(const QString &itemId);

    // A copy of a cached record to edit, its values taken as the stored ones.
    template <class Record>
    static std::shared_ptr<Record> EditCopy(const std::shared_ptr<Record> &entry)
    {
        auto copy = std::make_shared<Record>();
        if (entry) {
            copy->CopyValues(entry.get());
            copy->MarkLoaded();
        }
        return copy;
    }

private:
    QString NewId();
    void Announce(uint16_t event, const QString &id);
    Outcome WriteItems(IDbRecordset *rs, const QString &planId, std::vector<ItemWrite> &items, int *failedItem);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
};
