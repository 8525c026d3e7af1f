/*
 * Holds the registered classes and the terms, and answers lookups from them without going to the
 * database. Loading has two halves: ReadRows works on the recordset without the mutex, then Fill
 * takes the lock just to move the rows in. Callers get plain pointers while the list keeps
 * ownership, so changes move list nodes or owning pointers and never the terms themselves.
 */
#include "termcache.h"

#include <algorithm>
#include <cstdlib>

void CTermCache::AddClass(int classId, const QString &caption)
{
    QMutexLocker lock(&m_mutex);
    m_classes.append({classId, caption});
}

QList<TERM_CLASS_ENTRY> CTermCache::Classes() const
{
    QMutexLocker lock(&m_mutex);
    return m_classes;
}

QString CTermCache::ClassName(int classId) const
{
    QMutexLocker lock(&m_mutex);
    for (const TERM_CLASS_ENTRY &entry : m_classes) {
        if (entry.classId == classId)
            return entry.caption;
    }
    return {};
}

TERM_ROWS CTermCache::ReadRows(IDbRecordset *recordset)
{
    TERM_ROWS rows;
    // A failed query and an empty table look alike here: both give no rows, and the cache stays
    // empty.
    if (recordset->Query("select * from term order by code") <= 0)
        return rows;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        auto item = std::make_unique<TERM_ITEM>();
        item->id = QString::fromUtf8(recordset->GetField("id"));
        item->name = QString::fromUtf8(recordset->GetField("name"));
        item->spell = QString::fromUtf8(recordset->GetField("spell"));
        item->classId = atoi(recordset->GetField("class"));
        item->code = atoi(recordset->GetField("code"));
        rows.push_back(std::move(item));
    }
    return rows;
}

void CTermCache::Fill(TERM_ROWS rows)
{
    QMutexLocker lock(&m_mutex);
    // Replacing the items here would destroy terms whose pointers are already handed out.
    if (!m_items.empty())
        return;
    for (auto &row : rows)
        m_items.push_back(std::move(row));
}

bool CTermCache::IsEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.empty();
}

QList<TERM_ITEM *> CTermCache::Items() const
{
    QMutexLocker lock(&m_mutex);
    QList<TERM_ITEM *> items;
    for (const auto &item : m_items)
        items.append(item.get());
    return items;
}

void CTermCache::AppendClassTerms(int classId, TERM_LIST *list) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto &item : m_items) {
        if (item->classId == classId)
            list->push_back(item.get());
    }
}

bool CTermCache::FindName(const QString &id, QString *name) const
{
    QMutexLocker lock(&m_mutex);
    // The comparison respects case, and on a miss the caller's name is left untouched.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto &item) { return item->id == id; });
    if (it == m_items.end())
        return false;
    *name = (*it)->name;
    return true;
}

int CTermCache::NextCode(int classId) const
{
    QMutexLocker lock(&m_mutex);
    // Starting from 0 gives an empty class the code 1. Gaps are not reused: 1, 2 and 5 lead to 6.
    int largest = 0;
    for (const auto &item : m_items) {
        if (item->classId == classId)
            largest = std::max(largest, item->code);
    }
    return largest + 1;
}

TERM_ITEM *CTermCache::Append(std::unique_ptr<TERM_ITEM> item)
{
    QMutexLocker lock(&m_mutex);
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

void CTermCache::Remove(TERM_ITEM *item)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == item) {
            // Splicing moves the node without touching the term, so its address holds. The
            // iterator then belongs to m_removed, so the loop must end here.
            m_removed.splice(m_removed.end(), m_items, it);
            return;
        }
    }
}

void CTermCache::SwapCodes(TERM_ITEM *a, TERM_ITEM *b)
{
    QMutexLocker lock(&m_mutex);
    std::swap(a->code, b->code);
    auto first = m_items.end();
    auto second = m_items.end();
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == a)
            first = it;
        else if (it->get() == b)
            second = it;
    }
    // Only the owning pointers trade places, so a pointer held elsewhere still means the same
    // term. Codes 1 and 2 on A, B become B with 1, then A with 2.
    if (first != m_items.end() && second != m_items.end())
        std::iter_swap(first, second);
}
