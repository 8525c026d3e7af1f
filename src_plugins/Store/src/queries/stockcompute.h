// Item and batch totals derived from the stock ledger (resInfo): the ledger is
// the only record of movements; resCode's quantity and price and each batch's
// quantity and average_price are kept in step here.
//
// Every writer locks the item rows first, in id order, then their batches,
// so a recomputation, the repair and a sheet save never interleave their
// reads and writes of one item.
#pragma once

#include "bus.h"

#include <QString>

class CResCodeRecord;
class CResInfoRecord;
class CStoreCache;
class QWidget;

namespace StockCompute {

// Types 1, 3, 5 and 7 add to stock, 2, 4 and 6 take from it.
int StockSign(int type);

// Rebuilds one item's totals and batches from its ledger in one transaction.
// When the totals changed the record takes them and, when interactive,
// NET_STOCK_ITEM_BALANCE goes out after the commit. False when nothing was
// stored.
bool RecomputeItemStock(PFN_BUS_SEND busSend, CResCodeRecord &item, bool interactive);
// The same, interactive, from a window: the database work waits off the
// interface thread while the window stays painted.
bool RecomputeItemStockFor(QWidget *window, PFN_BUS_SEND busSend, CResCodeRecord &item);

// Folds one new ledger line into its item's totals on the caller's
// connection, inside the caller's transaction (the item row is locked).
// balance receives the new totals on success.
bool ApplyLedgerLineToItem(IDbRecordset *connection, CResInfoRecord &line, ITEM_BALANCE_DATA *balance);

// The repair pass of the data manager, on its worker thread: every item's
// totals from the whole ledger, then old purchase requests moved from the
// requisition tables to the purchase tables. The cache learns the new
// totals through a queued call on the user-interface thread.
void RepairStockQuantities(PFN_BUS_SEND busSend, CStoreCache &cache);

// An ITEM_BALANCE_DATA for the item.
ITEM_BALANCE_DATA MakeBalance(const QString &itemId, double quantity, double price);

} // namespace StockCompute
