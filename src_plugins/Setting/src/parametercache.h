// The system parameters of this run: filled once from the database on first
// use, then changed only by this workstation's own saves. Other workstations'
// changes are seen at the next start. Lookups come from several threads, so
// every access takes the lock; no lock is held while the database works.
#pragma once

#include "parameterrecord.h"

#include <QMutex>

#include <memory>
#include <vector>

class CParameterCache {
public:
    bool IsLoaded() const;
    // Reads every type-1 row through the recordset unless the cache is
    // already loaded. The cache counts as loaded afterwards even when the
    // query failed, so a failed fill is not repeated.
    void Fill(IDbRecordset *recordset);

    // The first parameter of exactly that name (letter case counts).
    bool Lookup(const QString &name, QString *value) const;
    // A detached copy of the first parameter of that name and its place in
    // the cache, or -1 and no copy.
    int CopyOf(const QString &name, std::unique_ptr<CParameterRecord> &copy) const;

    // A save went through: the cached values follow the database.
    void Replace(int index, CParameterRecord &saved);
    void Append(std::unique_ptr<CParameterRecord> record);

private:
    int IndexOfLocked(const QString &name) const;

    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<CParameterRecord>> m_records;   // database order, then own additions
    bool m_loaded = false;
};
