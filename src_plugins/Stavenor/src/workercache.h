// Every worker of table worker in memory, in sequence order, answering the
// staff questions of all modules without touching the database. A reload
// updates workers in place and appends new ones; only the staff editor
// removes a worker, so one deleted elsewhere keeps his name until the
// module goes. A mutex
// guards the list; callers get copies.
#pragma once

#include "bus.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

struct WORKER_CACHE_ITEM {
    QString id;
    QString name;
    QString no;
    int sort = 0;   // WORKER_SORT bits, WORKER_SORT_FULL_TIME added for workers of type 0
    QString section;
    QString branch;
    QString phone;
    QString mobile;
    bool active = false;
};

class CWorkerCache {
public:
    CWorkerCache() = default;
    CWorkerCache(const CWorkerCache &) = delete;
    CWorkerCache &operator=(const CWorkerCache &) = delete;

    // The rows of table worker in sequence order; none when the query fails.
    static QList<WORKER_CACHE_ITEM> ReadRows(IDbRecordset *recordset);
    // Each row overwrites the worker with its id, or is appended.
    void Merge(const QList<WORKER_CACHE_ITEM> &rows);

    // The staff editor's delete.
    void Remove(const QString &id);

    // The first worker with exactly that id.
    std::optional<WORKER_CACHE_ITEM> Find(const QString &id) const;
    QList<WORKER_CACHE_ITEM> Items() const;

private:
    mutable QMutex m_mutex;
    QList<WORKER_CACHE_ITEM> m_items;
};
