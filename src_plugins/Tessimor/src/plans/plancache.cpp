/*
 * Holds whole tables in memory as lists of shared records, each list guarded by its own mutex. The
 * first List(true) runs the load query; Put, Remove and Change then keep the list current, while
 * readers walk a copy of the list without the lock. CPlanCache owns one list of plans and one of
 * items, and on a change message reads the named row again and puts it in.
 */
#include "plancache.h"

#include "detachedrecord.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QMutexLocker>

template <class Record>
CRecordCache<Record>::CRecordCache(PFN_BUS_SEND busSend, const char *loadSql)
    : m_busSend(busSend)
    , m_loadSql(loadSql)
{
}

template <class Record>
typename CRecordCache<Record>::Entry CRecordCache<Record>::CopyOf(IDbRecordset *recordset)
{
    return DetachedCopy<Record>(recordset);
}

template <class Record>
std::vector<typename CRecordCache<Record>::Entry> CRecordCache<Record>::List(bool load)
{
    // Held through the query too, so two threads asking first cannot both load the table.
    QMutexLocker lock(&m_mutex);
    if (load && !m_loaded) {
        CRecordsetLease rs(m_busSend);
        if (rs) {
            // An empty table counts as loaded too; a failed query does not.
            if (rs.Query(QString::fromUtf8(m_loadSql)) >= 0) {
                for (; !rs->IsEOF(); rs->MoveNext())
                    m_entries.push_back(CopyOf(rs.Get()));
                // Set only after a query that worked, so after a failure the next List(true) tries
                // again.
                m_loaded = true;
            }
        }
    }
    return m_entries;
}

template <class Record>
typename CRecordCache<Record>::Entry CRecordCache<Record>::Find(const QString &id)
{
    for (const Entry &entry : List(true)) {
        if (entry->GetId() == id)
            return entry;
    }
    return nullptr;
}

template <class Record>
bool CRecordCache<Record>::IsEmpty()
{
    QMutexLocker lock(&m_mutex);
    return m_entries.empty();
}

// The record itself goes into the list, not a copy, so the caller must not alter it afterwards. A
// replaced entry keeps its place and an added one goes to the end; the list is not sorted again.
template <class Record>
void CRecordCache<Record>::Put(const Entry &record, bool add)
{
    QMutexLocker lock(&m_mutex);
    if (add) {
        m_entries.push_back(record);
        return;
    }
    for (Entry &entry : m_entries) {
        if (entry->GetId() == record->GetId()) {
            entry = record;
            return;
        }
    }
}

template <class Record>
void CRecordCache<Record>::Remove(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->GetId() == id) {
            m_entries.erase(it);
            return;
        }
    }
}

// The callback runs under the lock, and a plain QMutex is not recursive, so it must not call into
// the same cache.
template <class Record>
bool CRecordCache<Record>::Change(const QString &id, const std::function<void(Record &)> &change)
{
    QMutexLocker lock(&m_mutex);
    for (Entry &entry : m_entries) {
        if (entry->GetId() == id) {
            // Readers may still hold the old record; they keep its old values until they list
            // again.
            auto copy = std::make_shared<Record>();
            copy->CopyValues(entry.get());
            change(*copy);
            entry = copy;
            return true;
        }
    }
    return false;
}

// The member templates are defined in this source file, so a further record type needs its own
// instantiation here or linking fails.
template class CRecordCache<CMembercatRecord>;
template class CRecordCache<CDiscountItemRecord>;

CPlanCache::CPlanCache(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
    , m_plans(busSend, "select * from membercat order by type")
    , m_items(busSend, "select * from discount_item order by type")
{
}

std::vector<DiscountItemEntry> CPlanCache::ListPlanItems(const QString &planId)
{
    std::vector<DiscountItemEntry> items;
    for (const DiscountItemEntry &item : m_items.List(true)) {
        if (item->GetPlan() == planId)
            items.push_back(item);
    }
    return items;
}

void CPlanCache::AddUsedTimes(const QString &planId, int delta)
{
    m_plans.Change(planId, [delta](CMembercatRecord &plan) { plan.SetUsedTimes(plan.GetUsedTimes() + delta); });
}

// A row that is gone or cannot be read leaves the cache as it was.
template <class Record>
void CPlanCache::Follow(CRecordCache<Record> &cache, const char *table, const QString &id, bool add)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    if (rs.Query(QStringLiteral("select * from %1 where id=%2").arg(QString::fromUtf8(table), SqlQuote(id))) > 0)
        cache.Put(CRecordCache<Record>::CopyOf(rs.Get()), add);
}

// A cache never loaded, or loaded empty, is left to its first load.
void CPlanCache::OnNetRecord(uint16_t event, const QString &id)
{
    switch (event) {
    case NET_CARD_PLAN_ADDED:
    case NET_CARD_PLAN_CHANGED:
        // An added row put in before the first load would be read again by that load and stand
        // twice.
        if (!m_plans.IsEmpty())
            Follow(m_plans, "membercat", id, event == NET_CARD_PLAN_ADDED);
        break;
    case NET_CARD_PLAN_DELETED:
        m_plans.Remove(id);
        break;
    case NET_CARD_PLAN_ITEM_ADDED:
    case NET_CARD_PLAN_ITEM_CHANGED:
        if (!m_items.IsEmpty())
            Follow(m_items, "discount_item", id, event == NET_CARD_PLAN_ITEM_ADDED);
        break;
    case NET_CARD_PLAN_ITEM_DELETED:
        m_items.Remove(id);
        break;
    default:
        break;
    }
}

QString CPlanCache::DiscountTypeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("收费明细打折");
    case 2:
        return QStringLiteral("收费大类打折");
    default:
        return QString();
    }
}
