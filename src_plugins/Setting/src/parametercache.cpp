// The parameter cache: one lock around fill, lookup and change; the
// database work happens outside it.
#include "parametercache.h"

#include <QMutexLocker>

bool CParameterCache::IsLoaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

void CParameterCache::Fill(IDbRecordset *recordset)
{
    // The rows gather in a local list so that the query runs without the lock. Two threads may
    // both get this far; the slower one's rows are dropped below.
    std::vector<std::unique_ptr<CParameterRecord>> rows;
    if (recordset->Query("select * from parameter where type=1") > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            auto record = std::make_unique<CParameterRecord>(recordset);
            record->CopyRow();
            // The recordset is only borrowed from the caller's lease, which ends after Fill, so
            // the kept record must not point to it.
            record->m_pRecordset = nullptr;
            rows.push_back(std::move(record));
        }
    }
    QMutexLocker lock(&m_mutex);
    if (m_loaded)
        return;   // another thread filled it meanwhile
    m_records = std::move(rows);
    m_loaded = true;
}

// The caller must already hold m_mutex: it is not recursive, so locking it again here would
// deadlock.
int CParameterCache::IndexOfLocked(const QString &name) const
{
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i]->GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool CParameterCache::Lookup(const QString &name, QString *value) const
{
    QMutexLocker lock(&m_mutex);
    const int index = IndexOfLocked(name);
    if (index < 0)
        return false;
    *value = m_records[static_cast<size_t>(index)]->GetStrValue();
    return true;
}

int CParameterCache::CopyOf(const QString &name, std::unique_ptr<CParameterRecord> &copy) const
{
    QMutexLocker lock(&m_mutex);
    const int index = IndexOfLocked(name);
    if (index < 0)
        return -1;
    copy = std::make_unique<CParameterRecord>();
    *copy->GetValueMap() = *m_records[static_cast<size_t>(index)]->GetValueMap();
    return index;
}

void CParameterCache::Replace(int index, CParameterRecord &saved)
{
    // Once filled, the list only grows at its end, so an index from CopyOf still means the same
    // record although the lock was released in between. An index of -1 or past the end is ignored.
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && static_cast<size_t>(index) < m_records.size())
        *m_records[static_cast<size_t>(index)]->GetValueMap() = *saved.GetValueMap();
}

void CParameterCache::Append(std::unique_ptr<CParameterRecord> record)
{
    QMutexLocker lock(&m_mutex);
    m_records.push_back(std::move(record));
}
