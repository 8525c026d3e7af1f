// The two reminder tabs of the stock module in the today's-reminders window:
// batches near their expiry, and items below their minimum stock.
#pragma once

#include "bus.h"

#include <QDate>

class CGridCtrl;
class CStoreCache;

namespace StoreRemindTabs {

const char *const kExpiryTab = "有效期提醒";
const char *const kLowStockTab = "库存量偏少";

// The last expiry date the reminder lists: today plus the days of StoreDate,
// 31 when it is empty, 0 or no number.
QDate ExpiryLimit(const QDate &today, const QString &storeDate);

// Fills the grid when tabName is one of the module's tabs; false otherwise.
bool Fill(PFN_BUS_SEND busSend, CStoreCache &cache, CGridCtrl *grid, const char *tabName);

} // namespace StoreRemindTabs
