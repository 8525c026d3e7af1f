// Loading, lookups and in-place changes of the directory cache.
#include "domaincache.h"

#include "domainrecord.h"

#include <QMutexLocker>

// Keeps the directory nodes in one list behind one mutex. ReadNodes builds nodes from the table
// without touching the list, and Fill then takes them in a single locked step. The public lookups
// lock and hand over to FindLocked and ParentLocked, which expect the lock to be held already,
// because a QMutex locked twice by the same thread would hang. Walks up the tree go from parent id
// to parent id, with a linear search for each step.
CDomainCache::~CDomainCache()
{
    for (DOMAIN_ITEM *node : m_list)
        delete node;
}

QList<DOMAIN_ITEM *> CDomainCache::ReadNodes(IDbRecordset *recordset)
{
    QList<DOMAIN_ITEM *> nodes;
    CDomainRecord record(recordset);
    if (recordset->Query("select * from domain") <= 0)
        return nodes;
    // One record serves all rows: its getters read the row the recordset stands on.
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        nodes.append(new DOMAIN_ITEM{record.GetId(), record.GetParent(), record.GetName(), record.GetClass(),
                                     record.GetAttribute(), record.GetCode()});
    }
    return nodes;
}

bool CDomainCache::IsEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_list.empty();
}

void CDomainCache::Fill(const QList<DOMAIN_ITEM *> &nodes)
{
    QMutexLocker lock(&m_mutex);
    // Tested under the same lock as the assignment, since two threads may both have found the
    // cache empty and read the table.
    if (!m_list.empty()) {
        qDeleteAll(nodes);
        return;
    }
    m_list.assign(nodes.begin(), nodes.end());
}

QList<DOMAIN_ITEM *> CDomainCache::Nodes() const
{
    QMutexLocker lock(&m_mutex);
    // Copies the pointers, not the nodes.
    return QList<DOMAIN_ITEM *>(m_list.begin(), m_list.end());
}

DOMAIN_ITEM *CDomainCache::FindLocked(const QString &id) const
{
    // Top-level nodes have an empty parent, so this also ends a walk up the tree.
    if (id.isEmpty())
        return nullptr;
    for (DOMAIN_ITEM *node : m_list) {
        if (node->id == id)
            return node;
    }
    return nullptr;
}

DOMAIN_ITEM *CDomainCache::ParentLocked(const DOMAIN_ITEM *node) const
{
    return node ? FindLocked(node->parent) : nullptr;
}

DOMAIN_ITEM *CDomainCache::Find(const QString &id) const
{
    QMutexLocker lock(&m_mutex);
    return FindLocked(id);
}

bool CDomainCache::Name(const QString &id, QString *name) const
{
    QMutexLocker lock(&m_mutex);
    const DOMAIN_ITEM *node = FindLocked(id);
    if (!node)
        return false;
    *name = node->name;
    return true;
}

int CDomainCache::Class(const QString &id) const
{
    QMutexLocker lock(&m_mutex);
    const DOMAIN_ITEM *node = FindLocked(id);
    return node ? node->kind : 0;
}

QString CDomainCache::Path(const QString &id) const
{
    QMutexLocker lock(&m_mutex);
    QString path;
    const DOMAIN_ITEM *node = FindLocked(id);
    // For O1 below R2 below R1 the names are put in front one by one: 浦东店/, then 上海/浦东店/, then
    // 华东/上海/浦东店/.
    for (int depth = 0; node && depth < kMaxDepth; ++depth, node = ParentLocked(node))
        path.prepend(node->name + QLatin1Char('/'));
    return path;
}

bool CDomainCache::IsWithin(const QString &id, const QString &ancestorId) const
{
    if (id == ancestorId)
        return true;
    QMutexLocker lock(&m_mutex);
    // Starts at the parent, as equal ids were answered above; an unknown id gives no node and so
    // false.
    const DOMAIN_ITEM *node = ParentLocked(FindLocked(id));
    for (int depth = 0; node && depth < kMaxDepth; ++depth, node = ParentLocked(node)) {
        if (node->id == ancestorId)
            return true;
    }
    return false;
}

void CDomainCache::Append(DOMAIN_ITEM *node)
{
    QMutexLocker lock(&m_mutex);
    m_list.push_back(node);
}

void CDomainCache::Remove(DOMAIN_ITEM *node)
{
    QMutexLocker lock(&m_mutex);
    // Unlinked and deleted under one lock, so no lookup can meet a deleted node.
    m_list.remove(node);
    delete node;
}

void CDomainCache::SetName(DOMAIN_ITEM *node, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    node->name = name;
}

void CDomainCache::SetParent(DOMAIN_ITEM *node, const QString &parent)
{
    QMutexLocker lock(&m_mutex);
    node->parent = parent;
}

void CDomainCache::SetAttribute(DOMAIN_ITEM *node, int attribute)
{
    QMutexLocker lock(&m_mutex);
    node->attribute = attribute;
}

void CDomainCache::SetCodeAndClass(DOMAIN_ITEM *node, const QString &code, int packedClass)
{
    QMutexLocker lock(&m_mutex);
    node->code = code;
    node->kind = packedClass;
}
