// The module's two caches for the whole run: the plans ("select * from
// membercat order by type") and their discount items ("select * from
// discount_item order by type"). Each is read from the database once, on
// first demand, and then follows this workstation's plan editor and the
// change records of other workstations. Records of other workstations arrive
// on the messaging thread while the window thread reads, so entries are
// shared and never changed in place: a change replaces the entry.
#pragma once

#include "bus.h"
#include "discountitemrecord.h"
#include "membercatrecord.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

template <class Record>
class CRecordCache {
public:
    using Entry = std::shared_ptr<Record>;

    CRecordCache(PFN_BUS_SEND busSend, const char *loadSql);

    // A copy of the list; loaded first when asked and not loaded yet.
    std::vector<Entry> List(bool load);
    // The first entry with that exact id, loading on demand; null when none.
    Entry Find(const QString &id);
    bool IsEmpty();
    // Puts the row of a new or changed record in: appended, or replacing the
    // entry of that id (a change of an uncached id is dropped).
    void Put(const Entry &record, bool add);
    void Remove(const QString &id);
    // Replaces the entry by a changed copy; false when not cached.
    bool Change(const QString &id, const std::function<void(Record &)> &change);

    // A detached copy of the recordset's current row.
    static Entry CopyOf(IDbRecordset *recordset);

private:
    PFN_BUS_SEND m_busSend;
    const char *m_loadSql;
    QMutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_loaded = false;
};

using PlanEntry = std::shared_ptr<CMembercatRecord>;
using DiscountItemEntry = std::shared_ptr<CDiscountItemRecord>;

class CPlanCache {
public:
    explicit CPlanCache(PFN_BUS_SEND busSend);

    CRecordCache<CMembercatRecord> &Plans() { return m_plans; }
    CRecordCache<CDiscountItemRecord> &Items() { return m_items; }

    PlanEntry FindPlan(const QString &id) { return m_plans.Find(id); }
    DiscountItemEntry FindDiscountItem(const QString &id) { return m_items.Find(id); }
    // The plan's items in cache order.
    std::vector<DiscountItemEntry> ListPlanItems(const QString &planId);
    // The cached use count of a plan moved by delta; nothing when not cached.
    void AddUsedTimes(const QString &planId, int delta);

    // Follows a plan or item record of another workstation (event code, row id).
    void OnNetRecord(uint16_t event, const QString &id);

    // "收费明细打折" (1), "收费大类打折" (2), else empty.
    static QString DiscountTypeName(int type);

private:
    template <class Record>
    void Follow(CRecordCache<Record> &cache, const char *table, const QString &id, bool add);

    PFN_BUS_SEND m_busSend;
    CRecordCache<CMembercatRecord> m_plans;
    CRecordCache<CDiscountItemRecord> m_items;
};
