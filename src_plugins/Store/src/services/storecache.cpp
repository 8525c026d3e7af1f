// Loading the caches and walking the category tree.
#include "storecache.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "waitgate.h"

#include <QSet>

namespace {

// Bounds the path walk, which keeps no set of visited categories: a loop of parents ends after 31
// names.
constexpr int kMaxPathNames = 31;

// Gives an empty list both for no rows and for a failed query.
template <typename Record>
QList<std::shared_ptr<Record>> ReadAll(CRecordsetLease &recordset, const char *sql)
{
    QList<std::shared_ptr<Record>> records;
    if (recordset.Query(QString::fromUtf8(sql)) <= 0)
        return records;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        auto record = std::make_shared<Record>(recordset.Get());
        // Each record takes its own copy of the row and then lets go of the recordset, which moves
        // on with the loop and goes back when the lease ends, while the record may live much
        // longer.
        record->CopyRow();
        record->m_pRecordset = nullptr;
        records.append(record);
    }
    return records;
}

} // namespace

CStoreCache::CStoreCache(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
    , m_owner(std::make_unique<QObject>())
{
}

CStoreCache::~CStoreCache() = default;

void CStoreCache::PostToOwnThread(std::function<void()> call)
{
    // The reload runs statements: not inside a save that waits.
    CWaitGate::Post(m_owner.get(), std::move(call));
}

bool CStoreCache::LoadItems()
{
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return false;
    // Users look names up in pinyin order.
    const QList<StockItem> items = ReadAll<CResCodeRecord>(recordset, "select * from rescode order by convert(name using gbk)");
    QHash<QString, StockItem> index;
    for (const StockItem &item : items) {
        // The first item in name order wins for a repeated id; a plain insert() would let the last
        // one replace it.
        if (!index.contains(item->GetId()))
            index.insert(item->GetId(), item);
    }
    // The list and its index are built outside the lock and swapped in together, so no reader sees
    // one without the other.
    QMutexLocker lock(&m_mutex);
    m_items = items;
    m_itemIndex = index;
    m_itemsLoaded = true;
    return true;
}

// The flag is read in its own block because LoadItems() takes the same non-recursive mutex;
// holding it across the call would deadlock. The returned list is a copy, but its records are the
// cached ones.
QList<StockItem> CStoreCache::GetItemCache(bool load, bool force)
{
    bool loaded;
    {
        QMutexLocker lock(&m_mutex);
        loaded = m_itemsLoaded;
    }
    if (load && (!loaded || force))
        LoadItems();
    QMutexLocker lock(&m_mutex);
    return m_items;
}

// An unknown id gives a null pointer, which the name lookups turn into an empty string.
StockItem CStoreCache::FindItem(const QString &id)
{
    GetItemCache(true);
    QMutexLocker lock(&m_mutex);
    return m_itemIndex.value(id);
}

QString CStoreCache::GetItemName(const QString &id)
{
    const StockItem item = FindItem(id);
    return item ? item->GetName() : QString();
}

QString CStoreCache::GetItemCategoryName(const QString &id)
{
    const StockItem item = FindItem(id);
    return item ? GetCategoryName(item->GetClass()) : QString();
}

// The item goes to the end of the list, not to its place in pinyin order, until the next reload
// sorts it in.
void CStoreCache::AppendItem(const StockItem &item)
{
    GetItemCache(true);
    QMutexLocker lock(&m_mutex);
    m_items.append(item);
    if (!m_itemIndex.contains(item->GetId()))
        m_itemIndex.insert(item->GetId(), item);
}

// Does not load the cache, so before the first load every id gives false. The shared record itself
// is changed, so a window holding the same pointer sees the new totals; one still holding a record
// from before a reload does not.
bool CStoreCache::SetItemBalance(const QString &id, double quantity, double price)
{
    QMutexLocker lock(&m_mutex);
    const StockItem item = m_itemIndex.value(id);
    if (!item)
        return false;
    item->SetQuantity(quantity);
    item->SetPrice(price);
    return true;
}

bool CStoreCache::LoadCategories()
{
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return false;
    const QList<StockCategory> categories = ReadAll<CStoreTermRecord>(recordset, "select * from store_term order by code");
    QMutexLocker lock(&m_mutex);
    m_categories = categories;
    m_categoriesLoaded = true;
    return true;
}

QList<StockCategory> CStoreCache::GetCategoryCache(bool load)
{
    bool loaded;
    {
        QMutexLocker lock(&m_mutex);
        loaded = m_categoriesLoaded;
    }
    if (load && !loaded)
        LoadCategories();
    QMutexLocker lock(&m_mutex);
    return m_categories;
}

// The caller must hold m_mutex. Scans the list in order and returns the first match, or null.
StockCategory CStoreCache::FindCategoryLocked(const QString &id) const
{
    for (const StockCategory &category : m_categories) {
        if (category->GetId() == id)
            return category;
    }
    return nullptr;
}

StockCategory CStoreCache::FindStoreCategory(const QString &id)
{
    GetCategoryCache(true);
    QMutexLocker lock(&m_mutex);
    return FindCategoryLocked(id);
}

QString CStoreCache::GetCategoryName(const QString &id)
{
    const StockCategory category = FindStoreCategory(id);
    return category ? category->GetName() : QString();
}

// The caller must hold m_mutex. A category that is its own parent counts as a root, but longer
// loops pass unnoticed here, so each walk needs its own way to end.
StockCategory CStoreCache::ParentLocked(const StockCategory &category) const
{
    if (!category || category->GetParent() == category->GetId())
        return nullptr;
    return FindCategoryLocked(category->GetParent());
}

StockCategory CStoreCache::GetParentCategory(const StockCategory &category)
{
    if (!category)
        return nullptr;
    // Tested before the lock is taken, so the message box is not shown with the mutex held.
    if (category->GetParent() == category->GetId()) {
        ShowMessageBox(QStringLiteral("库存分类数据数据异常:%1").arg(category->GetName()), QString());
        return nullptr;
    }
    GetCategoryCache(true);
    QMutexLocker lock(&m_mutex);
    return ParentLocked(category);
}

StockCategory CStoreCache::GetParentCategoryById(const QString &id)
{
    return GetParentCategory(FindStoreCategory(id));
}

// A walk up ends at a category seen before, so a loop of any length ends.
bool CStoreCache::IsSameOrSubCategory(const QString &id, const QString &ancestorId)
{
    // Equal ids match even when the category is not cached.
    if (id == ancestorId)
        return true;
    GetCategoryCache(true);
    QMutexLocker lock(&m_mutex);
    QSet<QString> seen;
    // With A under B and B under A, a search for C from A visits A and B, meets A again and gives
    // false.
    for (StockCategory category = FindCategoryLocked(id); category && !seen.contains(category->GetId());
         category = ParentLocked(category)) {
        if (category->GetId() == ancestorId)
            return true;
        seen.insert(category->GetId());
    }
    return false;
}

// Empty for a category no longer cached: the callers then filter by none.
QString CStoreCache::BuildCategoryIdList(const QString &id)
{
    QStringList ids;
    // Walks a copy of the list with no lock held, since IsSameOrSubCategory() locks the mutex for
    // each category.
    for (const StockCategory &category : GetCategoryCache(true)) {
        if (IsSameOrSubCategory(category->GetId(), id))
            ids << category->GetId();
    }
    return ids.isEmpty() ? QString() : SqlQuoteList(ids);
}

QString CStoreCache::GetCategoryPath(const QString &id)
{
    GetCategoryCache(true);
    QMutexLocker lock(&m_mutex);
    QStringList names;
    // The walk goes upwards, so names are put in front: from C under B under A it collects C, B, A
    // and yields "A/B/C/".
    for (StockCategory category = FindCategoryLocked(id); category && names.size() < kMaxPathNames;
         category = ParentLocked(category))
        names.prepend(category->GetName());
    QString path;
    for (const QString &name : names)
        path += name + QLatin1Char('/');
    return path;
}

// Finds the smallest or largest code among the direct children: codes 3, 5 and 9 give 3 for the
// first and 9 for the last. Without children it gives the parent's own code, and 0 when the parent
// is unknown too.
int CStoreCache::ChildCode(const QString &parentId, bool last)
{
    GetCategoryCache(true);
    QMutexLocker lock(&m_mutex);
    bool found = false;
    int code = 0;
    for (const StockCategory &category : m_categories) {
        if (category->GetParent() != parentId)
            continue;
        const int candidate = category->GetCode();
        // found lets the first child set the code; otherwise the starting 0 would beat every
        // positive code in the search for the smallest.
        if (!found || (last ? candidate > code : candidate < code))
            code = candidate;
        found = true;
    }
    if (found)
        return code;
    const StockCategory parent = FindCategoryLocked(parentId);
    return parent ? parent->GetCode() : 0;
}

int CStoreCache::GetFirstChildCode(const QString &parentId)
{
    return ChildCode(parentId, false);
}

int CStoreCache::GetLastChildCode(const QString &parentId)
{
    return ChildCode(parentId, true);
}

// Among siblings with codes 1, 4 and 9, a category with code 5 goes before the 9. With no larger
// sibling it goes to the end of the whole list, and it lands behind siblings of equal code.
void CStoreCache::RepositionCategory(const StockCategory &category)
{
    if (!category)
        return;
    QMutexLocker lock(&m_mutex);
    // Taken out first, so it is not listed twice and the positions below count the list without
    // it.
    m_categories.removeAll(category);
    int at = m_categories.size();
    for (int i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i]->GetParent() == category->GetParent() && m_categories[i]->GetCode() > category->GetCode()) {
            at = i;
            break;
        }
    }
    m_categories.insert(at, category);
}

void CStoreCache::RemoveItem(const StockItem &item)
{
    QMutexLocker lock(&m_mutex);
    m_items.removeAll(item);
    const QString id = item->GetId();
    // If the index names another record with this id, that entry stays valid. Otherwise the next
    // item in the list with the same id takes its place, which keeps the index on the first one.
    if (m_itemIndex.value(id) != item)
        return;
    m_itemIndex.remove(id);
    for (const StockItem &other : m_items) {
        if (other->GetId() == id) {
            m_itemIndex.insert(id, other);
            break;
        }
    }
}

void CStoreCache::AppendCategory(const StockCategory &category)
{
    GetCategoryCache(true);
    {
        // The block releases the mutex before RepositionCategory() locks it again.
        QMutexLocker lock(&m_mutex);
        m_categories.append(category);
    }
    RepositionCategory(category);
}

// Subcategories stay in the list; their parent lookup then finds nothing, so upward walks end at
// them.
void CStoreCache::RemoveCategory(const StockCategory &category)
{
    QMutexLocker lock(&m_mutex);
    m_categories.removeAll(category);
}
