// The writes of the item master and its category tree: items, their bulk
// flags, and categories. Typed texts are quoted and stored as typed.
#pragma once

#include "bus.h"
#include "rescodemxrecord.h"
#include "storecache.h"

#include <QString>
#include <QStringList>

using StockBatch = std::shared_ptr<CRescodeMxRecord>;

// The form of one item as the user filled it.
struct STOCK_ITEM_FORM {
    QString name, sNumber, size, spell, note, category, unit, plant, howuse;
    double min = 0, priceIn = 0, priceOut = 0;
    int checkDate = 0, bShow = 1;
};

namespace StoreItemData {

// 1 when another item (not excludeId) bears the name, 0 when none, -1 without a connection.
int HasOtherNamed(PFN_BUS_SEND busSend, const QString &name, const QString &excludeId);
// The item's log line ("名称：…，类别：…") is written with each change of an
// item, in its transaction: a change whose line fails is not made.
QString ItemLogNote(const QString &name, const QString &categoryName);
bool UpdateItem(PFN_BUS_SEND busSend, const QString &id, const STOCK_ITEM_FORM &form, const QString &logNote);
// The new item's id, empty when it was not stored.
QString InsertItem(PFN_BUS_SEND busSend, const STOCK_ITEM_FORM &form, const QString &logNote);
// The form's fourteen values into a record; totals stay.
void ApplyForm(CResCodeRecord &item, const STOCK_ITEM_FORM &form);
// 1 when a local batch of the item holds more than 0.01, 0 when none, -1 without a connection.
int HasBatchStock(PFN_BUS_SEND busSend, const QString &id);
// The item row, its batches and its ledger lines, all or none.
bool DeleteItem(PFN_BUS_SEND busSend, const QString &id, const QString &logNote);
// The display and expiry flags alone (-1 leaves one as it is).
bool SetItemFlags(PFN_BUS_SEND busSend, const QString &id, int bShow, int checkDate);

// A stored category, detached; null when it was not stored.
StockCategory InsertCategory(PFN_BUS_SEND busSend, const QString &name, const QString &parentId, int state, int code);
bool RenameCategory(PFN_BUS_SEND busSend, const QString &id, const QString &name);
// The rows of all the ids, all or none.
bool DeleteCategories(PFN_BUS_SEND busSend, const QStringList &ids);
bool MoveCategory(PFN_BUS_SEND busSend, const QString &id, const QString &parentId, int code);
bool SetCategoryState(PFN_BUS_SEND busSend, const QString &id, int state);

// The local batches of an item: all, or those holding more than 0. False without a connection.
bool ReadItemBatches(PFN_BUS_SEND busSend, const QString &itemId, bool all, QList<StockBatch> &batches);
// The local batch of the item with that number, and the one a scanned code
// names (inStock: holding more than 0): 1 found, 0 none, -1 without a connection.
int FindItemBatch(PFN_BUS_SEND busSend, const QString &itemId, const QString &no, StockBatch *batch);
int FindCardBatch(PFN_BUS_SEND busSend, const QString &card, bool inStock, StockBatch *batch);
// The local batches to count: condition 0 all, 1 above 0, 2 zero or below;
// of the items of the quoted category ids, or of all items when empty.
bool ReadCountBatches(PFN_BUS_SEND busSend, int condition, const QString &categoryIds, QList<StockBatch> &batches);

} // namespace StoreItemData
