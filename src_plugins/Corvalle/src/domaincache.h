// The directory tree in memory: loaded once from table domain, never reloaded
// while it holds nodes, changed in place by the directory editor. Other
// modules get the list itself and keep node pointers, which stay valid until
// the editor deletes that node. Lookups may come from any thread, so every
// read and change here takes the lock; the editor is the only writer.
#pragma once

#include "bus.h"

#include <QList>
#include <QMutex>
#include <QString>

class CDomainCache {
public:
    // Ancestor walks stop after this many nodes, so a cycle of parents
    // cannot hang a lookup.
    static constexpr int kMaxDepth = 31;

    CDomainCache() = default;
    ~CDomainCache();   // deletes every node
    CDomainCache(const CDomainCache &) = delete;
    CDomainCache &operator=(const CDomainCache &) = delete;

    // Every row of table domain as new nodes, in result order; the caller owns them.
    static QList<DOMAIN_ITEM *> ReadNodes(IDbRecordset *recordset);

    bool IsEmpty() const;
    // Takes the nodes into an empty cache; another thread that filled it
    // first wins and these are deleted.
    void Fill(const QList<DOMAIN_ITEM *> &nodes);

    DOMAIN_LIST *List() { return &m_list; }
    QList<DOMAIN_ITEM *> Nodes() const;
    // First node with exactly that id; nullptr for an empty or unknown id.
    DOMAIN_ITEM *Find(const QString &id) const;

    bool Name(const QString &id, QString *name) const;   // false when unknown
    int Class(const QString &id) const;                  // 0 when unknown
    QString Path(const QString &id) const;               // "top/…/node/", "" when unknown
    bool IsWithin(const QString &id, const QString &ancestorId) const;

    // The editor's changes, applied to the node other modules may hold.
    void Append(DOMAIN_ITEM *node);
    void Remove(DOMAIN_ITEM *node);   // deletes it
    void SetName(DOMAIN_ITEM *node, const QString &name);
    void SetParent(DOMAIN_ITEM *node, const QString &parent);
    void SetAttribute(DOMAIN_ITEM *node, int attribute);
    void SetCodeAndClass(DOMAIN_ITEM *node, const QString &code, int packedClass);

private:
    DOMAIN_ITEM *FindLocked(const QString &id) const;
    DOMAIN_ITEM *ParentLocked(const DOMAIN_ITEM *node) const;

    mutable QMutex m_mutex;
    DOMAIN_LIST m_list;
};
