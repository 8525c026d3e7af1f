/*
 * Loads a search popup with the cached items whose show flag is set, one pipe-separated row per
 * item.
 */
#include "storeitemsearch.h"

#include "pindlow.h"
#include "storecache.h"
#include "storeformat.h"

void FillItemSearch(CPindlow *search, const StoreContext &context)
{
    // Field numbers count from 1 in the row built below: 5 is the id, 4|1|3 are GetSpell(), name
    // and size.
    search->SetNumOfReturn(5);
    search->SetListHeightWidth(420, 420);
    search->SetWidthString(QStringLiteral("200|80|140"));
    search->SetSearchOrder(QStringLiteral("4|1|3"));
    for (const StockItem &item : context.cache.GetItemCache(true)) {
        if (item->GetBShow() == 0)
            continue;
        search->AddString(QStringLiteral("%1|%2|%3|%4|%5")
                              .arg(item->GetName(), StoreFormat::FormatQuantity(context.busSend, item->GetQuantity()),
                                   item->GetSize(), item->GetSpell(), item->GetId()));
    }
}
