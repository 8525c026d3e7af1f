// The module-wide caches of stock items (in pinyin order of their names)
// and item categories, with their lookups and category tree walks.
//
// Records are shared: a window may keep one while the cache reloads, and it
// stays valid for as long as it is held. A mutex guards the lists; it is
// never held across a bus send (loading borrows a recordset first, then
// swaps the list in). Item totals change only on the user-interface thread.
#pragma once

#include "bus.h"
#include "rescoderecord.h"
#include "storetermrecord.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

using StockItem = std::shared_ptr<CResCodeRecord>;
using StockCategory = std::shared_ptr<CStoreTermRecord>;

class CStoreCache {
public:
    explicit CStoreCache(PFN_BUS_SEND busSend);   // on the user-interface thread
    ~CStoreCache();

    // Runs the call on the thread that made the cache, later; dropped when
    // the cache is gone by then.
    void PostToOwnThread(std::function<void()> call);

    // A copy of the item list; load: read it when not loaded (or force).
    // Without a recordset nothing changes.
    QList<StockItem> GetItemCache(bool load, bool force = false);
    StockItem FindItem(const QString &id);   // loads the cache when needed
    QString GetItemName(const QString &id);
    QString GetItemCategoryName(const QString &id);
    void AppendItem(const StockItem &item);   // loads the cache first when needed
    // The new totals of a cached item; false when no item has that id.
    bool SetItemBalance(const QString &id, double quantity, double price);

    QList<StockCategory> GetCategoryCache(bool load);
    StockCategory FindStoreCategory(const QString &id);
    QString GetCategoryName(const QString &id);
    StockCategory GetParentCategory(const StockCategory &category);
    StockCategory GetParentCategoryById(const QString &id);
    bool IsSameOrSubCategory(const QString &id, const QString &ancestorId);
    // Quoted ids of the category and all below it, for an SQL IN list.
    QString BuildCategoryIdList(const QString &id);
    QString GetCategoryPath(const QString &id);   // "A/B/C/"
    int GetFirstChildCode(const QString &parentId);
    int GetLastChildCode(const QString &parentId);
    // Moves the category before the first sibling with a larger code.
    void RepositionCategory(const StockCategory &category);

    // The item master's own changes, after the database took them.
    void RemoveItem(const StockItem &item);
    void AppendCategory(const StockCategory &category);
    void RemoveCategory(const StockCategory &category);

private:
    bool LoadItems();
    bool LoadCategories();
    StockCategory FindCategoryLocked(const QString &id) const;
    // The parent without the message about a self-parent.
    StockCategory ParentLocked(const StockCategory &category) const;
    int ChildCode(const QString &parentId, bool last);

    PFN_BUS_SEND m_busSend;
    std::unique_ptr<QObject> m_owner;   // lives on the cache's own thread
    QMutex m_mutex;
    QList<StockItem> m_items;
    QHash<QString, StockItem> m_itemIndex;   // the first item of each id
    bool m_itemsLoaded = false;
    QList<StockCategory> m_categories;
    bool m_categoriesLoaded = false;
};
