// Filling the reminder tabs from the batches and the item cache.
#include "storeremindtabs.h"

#include "checkright.h"
#include "gridctrl.h"
#include "stockqueries.h"
#include "storecache.h"
#include "storemenu.h"
#include "hostnow.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>

#include <cstring>
#include <vector>

namespace StoreRemindTabs {

namespace {

// Fills the two reminder grids on request. Fill matches the tab name, empties the grid, checks the
// user's right and hands over to one of two fillers. Each filler lays out the title and captions
// from its Tab, appends a row per finding and colours the grid last, because Colour walks only the
// rows that exist by then. Expiring batches come from a query with a date limit, low stock from
// the item cache.
constexpr unsigned kCentredSingleLine = 37;
constexpr int kDefaultDays = 31;

struct Column {
    const char *caption;
    int width;   // 0: the grid's default
};

struct Tab {
    const char *title;
    QColor background;
    std::vector<Column> columns;
};

const Tab kExpiry{"有效期提醒", QColor(240, 230, 230),
                  {{"物品", 100}, {"批次", 100}, {"规格", 100}, {"数量", 80}, {"入库日期", 80}, {"有效期", 80}}};
// This title is only shown in the grid; Fill compares the tab name with kLowStockTab, which is a
// different text.
const Tab kLowStock{"库存量偏少提醒", QColor(230, 230, 240),
                    {{"物品", 0}, {"类别", 0}, {"当前库存量", 0}, {"最小库存量", 0}}};

void SetHeader(CGridCtrl *grid, const Tab &tab)
{
    const int columns = int(tab.columns.size());
    grid->SetColumnCount(columns);
    // Row 0 is the title merged across the columns and row 1 the captions, so the first row AddRow
    // appends is row 2.
    grid->SetRowCount(2);
    grid->SetCellCombine(0, 0, 0, columns - 1);
    grid->SetItemText(0, 0, QString::fromUtf8(tab.title));
    grid->SetRowHeight(0, 25);
    for (int col = 0; col < columns; ++col) {
        grid->SetItemText(1, col, QString::fromUtf8(tab.columns[col].caption));
        if (tab.columns[col].width)
            grid->SetColumnWidth(col, tab.columns[col].width);
    }
}

void AddRow(CGridCtrl *grid, const QStringList &texts)
{
    const int row = grid->GetRowCount();
    grid->SetRowCount(row + 1);
    for (int col = 0; col < texts.size(); ++col)
        grid->SetItemText(row, col, texts[col]);
}

void Colour(CGridCtrl *grid, const Tab &tab)
{
    for (int row = 0; row < grid->GetRowCount(); ++row) {
        for (int col = 0; col < int(tab.columns.size()); ++col) {
            grid->SetItemBkColour(row, col, tab.background);
            grid->SetItemFormat(row, col, kCentredSingleLine);
        }
    }
}

QString OneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

void FillExpiry(PFN_BUS_SEND busSend, CStoreCache &cache, CGridCtrl *grid)
{
    QString storeDate;
    BusSend<PM_SETTING_GET>(busSend, "StoreDate", &storeDate);
    const QDateTime now = HostNow(busSend);
    // In yyyyMMdd form the order of the texts is the order of the dates.
    const QString limit = ExpiryLimit(now.date(), storeDate).toString(QStringLiteral("yyyyMMdd"));
    SetHeader(grid, kExpiry);
    QList<StockQueries::ExpiringBatch> batches;
    StockQueries::ExpiringByDay(busSend, limit, &batches);
    for (const StockQueries::ExpiringBatch &batch : batches)
        AddRow(grid, {cache.GetItemName(batch.item), batch.no, batch.size, OneDecimal(batch.quantity), batch.date, batch.validdate});
    Colour(grid, kExpiry);
}

void FillLowStock(CStoreCache &cache, CGridCtrl *grid)
{
    SetHeader(grid, kLowStock);
    for (const StockItem &item : cache.GetItemCache(true)) {
        // An item exactly at its minimum is not listed, and with a minimum of 0 only negative
        // stock is.
        if (item->GetMin() > item->GetQuantity())
            AddRow(grid, {item->GetName(), cache.GetCategoryName(item->GetClass()), OneDecimal(item->GetQuantity()),
                          OneDecimal(item->GetMin())});
    }
    Colour(grid, kLowStock);
}

} // namespace

QDate ExpiryLimit(const QDate &today, const QString &storeDate)
{
    // toInt gives 0 for text that is no number, so empty, 0 and junk share the default. From 1
    // March, "10" gives 11 March and an empty setting 1 April. A negative number is used as it is
    // and puts the limit in the past.
    const int days = storeDate.trimmed().toInt();
    return today.addDays(days != 0 ? days : kDefaultDays);
}

bool Fill(PFN_BUS_SEND busSend, CStoreCache &cache, CGridCtrl *grid, const char *tabName)
{
    if (!grid || !tabName)
        return false;
    const bool expiry = std::strcmp(tabName, kExpiryTab) == 0;
    // Checked before the grid is emptied, so the grid of a tab that is not ours keeps its content.
    if (!expiry && std::strcmp(tabName, kLowStockTab) != 0)
        return false;
    grid->DeleteAllItems();
    // The tab is still ours without the right, so the answer is true and the grid stays empty.
    if (!CheckRight(busSend, expiry ? StoreMenu::kRightExpiry : StoreMenu::kRightStockInfo, false))
        return true;
    if (expiry)
        FillExpiry(busSend, cache, grid);
    else
        FillLowStock(cache, grid);
    return true;
}

} // namespace StoreRemindTabs
