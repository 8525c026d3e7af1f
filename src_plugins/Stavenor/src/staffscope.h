// What the logged-in user may see and do with staff and staff-stamped
// records: the staff lists offered in forms (limited by branch, domain and
// the user's rights), the SQL condition that limits a statistic to the
// user's scope, and whether a record may be changed or deleted. Answers come
// from the staff cache and from what other modules say over the bus.
#pragma once

#include "bus.h"
#include "workercache.h"

#include <QString>

class CStaffScope {
public:
    CStaffScope(PFN_BUS_SEND busSend, const CWorkerCache &cache);

    // Active workers of the categories (0 = all) in cache order, the user
    // first; bit WORKER_SORT_QUICK_CHARGE appends the quick-charge entry.
    void ListActive(int mask, WORKER_LIST *list);
    // With right 1871 only the user, when his categories meet the mask.
    void ListForEntry(int mask, WORKER_LIST *list);
    // Active workers of the mask with a branch within the domain, each once.
    void ListByDomain(const STAFF_DOMAIN_QUERY &query, WORKER_LIST *list);
    // Active workers whose role holds the right, in the order the rows come.
    void ListWithRight(int right, WORKER_LIST *list);

    QString ScopeCondition(const QString &column);
    bool SectionAllowed(const QString &branchId);
    bool CanModify(const RECORD_STAMP &stamp);
    bool CanDelete(const RECORD_STAMP &stamp);

    QString UserId();
    // The user's cached branch list and name; empty before login or when
    // the user is not cached.
    QString UserSection();
    QString UserName();

private:
    std::optional<WORKER_CACHE_ITEM> User();   // none before login or when not cached
    bool HasRight(int right);
    bool IsHeadOffice();
    QString Setting(const char *name);
    bool IsWithin(const QString &id, const QString &ancestorId);
    bool MayChange(const RECORD_STAMP &stamp, int ownRecordsRight);
    bool IsToday(const char *date);

    PFN_BUS_SEND m_busSend;
    const CWorkerCache &m_cache;
};
