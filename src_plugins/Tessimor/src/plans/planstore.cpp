/*
 * Stores and deletes plans and their discount items in two steps: a database half that reports an
 * Outcome, and a publishing half that updates the caches and sends the change messages. Save,
 * DeletePlan and DeleteItem run both halves in a row, the second only after Done. A caller that
 * runs the halves itself must keep that order and hand the second half the same records or ids the
 * first one worked on.
 */
#include "planstore.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace {

CPlanStore::Outcome FromWrite(CTableRecord::WriteResult result)
{
    switch (result) {
    case CTableRecord::WriteResult::Done:
        return CPlanStore::Outcome::Done;
    case CTableRecord::WriteResult::ChangedElsewhere:
        return CPlanStore::Outcome::ChangedElsewhere;
    default:
        return CPlanStore::Outcome::Failed;
    }
}

// The record's row written through the recordset, the record left detached.
CTableRecord::WriteResult WriteBound(CTableRecord &record, IDbRecordset *rs, bool isNew)
{
    // The recordset is only leased, so the record points at it just for the write and never keeps
    // it beyond the lease.
    record.m_pRecordset = rs;
    const CTableRecord::WriteResult result = record.Write(isNew);
    record.m_pRecordset = nullptr;
    return result;
}

} // namespace

CPlanStore::CPlanStore(PFN_BUS_SEND busSend, CPlanCache &cache)
    : m_busSend(busSend)
    , m_cache(cache)
{
}

QString CPlanStore::NewId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}

void CPlanStore::Announce(uint16_t event, const QString &id)
{
    // The message carries a pointer into this array, so the array has to live until the send
    // returns.
    const QByteArray data = id.toUtf8();
    NET_RECORD record{event, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

// Stops at the first item that is not written, which makes the whole transaction fail. A plain
// failure becomes ItemFailed, to tell it from a failed plan row; ChangedElsewhere passes through
// as it is, with failedItem set as well.
CPlanStore::Outcome CPlanStore::WriteItems(IDbRecordset *rs, const QString &planId, std::vector<ItemWrite> &items,
                                           int *failedItem)
{
    for (size_t i = 0; i < items.size(); ++i) {
        CDiscountItemRecord &item = *items[i].record;
        if (items[i].isNew)
            item.SetValue(QStringLiteral("id"), NewId());
        // Set on every item, because a new plan gets its id only inside the transaction.
        item.SetValue(QStringLiteral("plan"), planId);
        const Outcome outcome = FromWrite(WriteBound(item, rs, items[i].isNew));
        if (outcome != Outcome::Done) {
            if (failedItem)
                *failedItem = int(i);
            return outcome == Outcome::Failed ? Outcome::ItemFailed : outcome;
        }
    }
    return Outcome::Done;
}

CPlanStore::Outcome CPlanStore::Save(const PlanEntry &plan, bool isNew, std::vector<ItemWrite> &items, int *failedItem)
{
    const Outcome outcome = Write(plan, isNew, items, failedItem);
    if (outcome == Outcome::Done)
        Publish(plan, isNew, items);
    return outcome;
}

CPlanStore::Outcome CPlanStore::Write(const PlanEntry &plan, bool isNew, std::vector<ItemWrite> &items, int *failedItem)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return Outcome::NoDatabase;
    // Each run starts from the plan and items as given, and a refused save
    // leaves them so (their ids as they came, their changes not stored), so
    // the next save writes them again.
    const CMembercatRecord givenPlan = *plan;
    // Copied by value: the ItemWrite entries share their records with the caller, so the old
    // values have to be put back into those same objects.
    std::vector<CDiscountItemRecord> givenItems;
    for (const ItemWrite &item : items)
        givenItems.push_back(*item.record);
    const auto restore = [&] {
        *plan = givenPlan;
        for (size_t i = 0; i < items.size(); ++i)
            *items[i].record = givenItems[i];
    };
    // The work may run more than once, so it first undoes the ids and changes left by an earlier
    // run.
    const Outcome outcome = CTransactionGuard::RunFor<Outcome>(rs.Get(), Outcome::Done, Outcome::Failed, [&] {
        restore();
        if (isNew)
            plan->SetId(NewId());
        // Under a lock, so two desks cannot both take one name.
        const int taken = rs.Query(QStringLiteral("select id from membercat where catname=%1 and id<>%2 FOR UPDATE")
                                       .arg(SqlQuote(plan->GetCatName()), SqlQuote(plan->GetId())));
        // Query gives a negative number on failure and otherwise the row count. A plan saved under
        // its unchanged name does not count itself, since its own id is excluded.
        if (taken != 0)
            return taken < 0 ? Outcome::Failed : Outcome::Duplicate;
        const Outcome written = FromWrite(WriteBound(*plan, rs.Get(), isNew));
        return written == Outcome::Done ? WriteItems(rs.Get(), plan->GetId(), items, failedItem) : written;
    });
    if (outcome != Outcome::Done)
        restore();
    return outcome;
}

// Call only after Write returned Done. The caller's records become the cache entries, so a further
// edit has to start from a new EditCopy.
void CPlanStore::Publish(const PlanEntry &plan, bool isNew, const std::vector<ItemWrite> &items)
{
    m_cache.Plans().Put(plan, isNew);
    Announce(isNew ? NET_CARD_PLAN_ADDED : NET_CARD_PLAN_CHANGED, plan->GetId());
    for (const ItemWrite &item : items) {
        m_cache.Items().Put(item.record, item.isNew);
        Announce(item.isNew ? NET_CARD_PLAN_ITEM_ADDED : NET_CARD_PLAN_ITEM_CHANGED, item.record->GetId());
    }
}

CPlanStore::Outcome CPlanStore::DeletePlan(const QString &planId)
{
    std::vector<QString> itemIds;
    const Outcome outcome = DeleteStored(planId, itemIds);
    if (outcome == Outcome::Done)
        PublishDeleted(planId, itemIds);
    return outcome;
}

// Leaves in itemIds the items that went with the plan, which PublishDeleted needs; the ids mean
// something only when the outcome is Done.
CPlanStore::Outcome CPlanStore::DeleteStored(const QString &planId, std::vector<QString> &itemIds)
{
    itemIds.clear();
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return Outcome::NoDatabase;
    return CTransactionGuard::RunFor<Outcome>(rs.Get(), Outcome::Done, Outcome::Failed, [&] {
        itemIds.clear();
        // The cards are locked so none is opened on the type while it goes.
        const int issued =
            rs.Query(QStringLiteral("select id from tessimorbase where membercat=%1 FOR UPDATE").arg(SqlQuote(planId)));
        if (issued != 0)
            return issued < 0 ? Outcome::Failed : Outcome::InUse;
        // The ids are read before the delete, as the rows cannot name themselves afterwards. A
        // plan without items gives 0 here, which is no failure.
        if (rs.Query(QStringLiteral("select id from discount_item where plan=%1 FOR UPDATE").arg(SqlQuote(planId))) < 0)
            return Outcome::Failed;
        for (; !rs->IsEOF(); rs->MoveNext())
            itemIds.push_back(rs.Field("id"));
        // The second delete runs only if the first worked, and either one failing gives Failed, so
        // plan and items go together or not at all.
        return rs.Execute(QStringLiteral("delete from membercat where id=%1").arg(SqlQuote(planId)))
                       && rs.Execute(QStringLiteral("delete from discount_item where plan=%1").arg(SqlQuote(planId)))
                   ? Outcome::Done
                   : Outcome::Failed;
    });
}

// Each item is announced by its own id, because a plan's delete message removes only the plan from
// a receiving cache.
void CPlanStore::PublishDeleted(const QString &planId, const std::vector<QString> &itemIds)
{
    m_cache.Plans().Remove(planId);
    Announce(NET_CARD_PLAN_DELETED, planId);
    for (const QString &id : itemIds) {
        m_cache.Items().Remove(id);
        Announce(NET_CARD_PLAN_ITEM_DELETED, id);
    }
}

CPlanStore::Outcome CPlanStore::DeleteItem(const QString &itemId)
{
    const Outcome outcome = DeleteItemStored(itemId);
    if (outcome == Outcome::Done)
        PublishItemDeleted(itemId);
    return outcome;
}

// A single statement, so it needs no transaction guard around it.
CPlanStore::Outcome CPlanStore::DeleteItemStored(const QString &itemId)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return Outcome::NoDatabase;
    return rs.Execute(QStringLiteral("delete from discount_item where id=%1").arg(SqlQuote(itemId))) ? Outcome::Done
                                                                                                     : Outcome::Failed;
}

void CPlanStore::PublishItemDeleted(const QString &itemId)
{
    m_cache.Items().Remove(itemId);
    Announce(NET_CARD_PLAN_ITEM_DELETED, itemId);
}
