/*
 * Turns the rows of table worker into cache items and keeps them in one list, which is touched
 * only under the mutex. Loading takes two steps: ReadRows queries without the lock, then Merge
 * brings the rows in under it, so lookups need not wait for the database. The mutex is not
 * recursive, so a method holding it must not call another one that locks.
 */
#include "workercache.h"

#include "recordsetlease.h"

#include <QHash>

#include <cstdlib>

namespace {

using Recordset::Field;

} // namespace

QList<WORKER_CACHE_ITEM> CWorkerCache::ReadRows(IDbRecordset *recordset)
{
    QList<WORKER_CACHE_ITEM> rows;
    if (recordset->Query("select id,name,no,type,phone,mobile,sort,bActive,branch,section from worker "
                         "order by sequence") <= 0)
        return rows;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        WORKER_CACHE_ITEM item;
        item.id = Field(recordset, "id");
        item.name = Field(recordset, "name");
        item.no = Field(recordset, "no");
        item.sort = atoi(recordset->GetField("sort"));
        // Text that is no number reads as 0, so an empty type also counts as full time.
        if (atoi(recordset->GetField("type")) == 0)
            item.sort += WORKER_SORT_FULL_TIME;
        item.section = Field(recordset, "section");
        item.branch = Field(recordset, "branch");
        item.phone = Field(recordset, "phone");
        item.mobile = Field(recordset, "mobile");
        item.active = atoi(recordset->GetField("bActive")) != 0;
        rows.append(item);
    }
    return rows;
}

// Positions stay valid because the list only grows here: [A, B] merged with [B2, C], B2 having B's
// id, gives [A, B2, C]. Empty rows, as after a failed query, leave the cache as it was.
void CWorkerCache::Merge(const QList<WORKER_CACHE_ITEM> &rows)
{
    QMutexLocker lock(&m_mutex);
    QHash<QString, qsizetype> places;
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        places.insert(m_items[i].id, i);   // the first of equal ids wins
    for (const WORKER_CACHE_ITEM &row : rows) {
        const auto place = places.constFind(row.id);
        if (place != places.cend()) {
            m_items[*place] = row;
        } else {
            // Recorded before the append, when size() is still the new item's index; a later row
            // with the same id then overwrites it.
            places.insert(row.id, m_items.size());
            m_items.append(row);
        }
    }
}

std::optional<WORKER_CACHE_ITEM> CWorkerCache::Find(const QString &id) const
{
    QMutexLocker lock(&m_mutex);
    for (const WORKER_CACHE_ITEM &item : m_items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

QList<WORKER_CACHE_ITEM> CWorkerCache::Items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

// Drops all items with the id. A later Merge adds the worker again if its rows still contain him.
void CWorkerCache::Remove(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    m_items.removeIf([&id](const WORKER_CACHE_ITEM &item) { return item.id == id; });
}
