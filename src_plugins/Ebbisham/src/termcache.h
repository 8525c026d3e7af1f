// The term dictionary in memory: the classes other modules registered, and
// every term of table term in code order followed by the terms added since.
// Terms are handed out by pointer, so an item stays where it is until it is
// deleted or the module goes. A mutex guards the lists; it is never held
// while the bus is asked anything.
#pragma once

#include "bus.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <list>
#include <memory>
#include <vector>

struct TERM_CLASS_ENTRY {
    int classId;
    QString caption;
};

using TERM_ROWS = std::vector<std::unique_ptr<TERM_ITEM>>;

class CTermCache {
public:
    CTermCache() = default;
    CTermCache(const CTermCache &) = delete;
    CTermCache &operator=(const CTermCache &) = delete;

    // A class sent twice is listed twice.
    void AddClass(int classId, const QString &caption);
    QList<TERM_CLASS_ENTRY> Classes() const;
    // The caption of the first class with that id, empty when none.
    QString ClassName(int classId) const;

    // The rows of "select * from term order by code" on the recordset.
    static TERM_ROWS ReadRows(IDbRecordset *recordset);
    // Takes the rows when the cache is still empty (another thread may have
    // filled it meanwhile); otherwise they are dropped.
    void Fill(TERM_ROWS rows);
    bool IsEmpty() const;

    QList<TERM_ITEM *> Items() const;
    // Appends every term of the class, in cache order.
    void AppendClassTerms(int classId, TERM_LIST *list) const;
    // The name of the first term with exactly that id; false when none.
    bool FindName(const QString &id, QString *name) const;
    // One more than the largest code of the class; 1 for a class without terms.
    int NextCode(int classId) const;

    // The maintenance dialogs' changes.
    TERM_ITEM *Append(std::unique_ptr<TERM_ITEM> item);
    // Takes the term out of the lists; it stays valid until the module goes,
    // since a form may still point at it.
    void Remove(TERM_ITEM *item);
    // Swaps the codes of two terms and, when both are cached, their places.
    void SwapCodes(TERM_ITEM *a, TERM_ITEM *b);

private:
    mutable QMutex m_mutex;
    QList<TERM_CLASS_ENTRY> m_classes;
    std::list<std::unique_ptr<TERM_ITEM>> m_items;
    std::list<std::unique_ptr<TERM_ITEM>> m_removed;
};
