// Layout and rows of the item history.
#include "cdlghistory.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "stockqueries.h"
#include "storeasks.h"
#include "storecache.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "workername.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order is that of the texts Fill() appends for each line; change both together.
const QList<StoreListGrid::Column> kColumns = {{"日期", 70},  {"类型", 70},   {"数量", 60},   {"当时库存量", 85},
                                               {"单价", 80},  {"供应商", 200}, {"领用人", 70}, {"操作员", 70}};
// Zero-based index of 当时库存量 in kColumns. The total row is written there by number, so it has to
// move with that column.
constexpr int kStockColumn = 3;

// What each ledger type shows; the stock effect is the ledger's own sign.
struct TypeLook {
    const char *text;
    // Which of the ledger's two prices a line shows; kNone leaves the price cell empty.
    enum { kPrice, kPriceOut, kNone } price;
};
// Type 2 with price 10 and priceOut 15 shows 出库 and 15.00, while type 4 with the same values shows
// 库损 and 10.00. A type outside 1 to 7 gets no name but still shows its price.
TypeLook Look(int type)
{
    switch (type) {
    case 1: return {"入库", TypeLook::kPrice};
    case 2: return {"出库", TypeLook::kPriceOut};
    case 3: return {"领用退库", TypeLook::kPriceOut};
    case 4: return {"库损", TypeLook::kPrice};
    case 5: return {"盘库", TypeLook::kNone};
    case 6: return {"退回厂商", TypeLook::kPrice};
    case 7: return {"拆零", TypeLook::kPrice};
    default: return {"", TypeLook::kPrice};
    }
}

} // namespace

// Passes empty texts for batch, brand, size and unit. Outside batch mode none of them is
// displayed: size and unit then come from the cached item.
CDlgHistory::CDlgHistory(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId, QWidget *parent)
    : CDlgHistory(busSend, cache, itemId, QString(), QString(), QString(), QString(), parent)
{
}

CDlgHistory::CDlgHistory(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId, const QString &batch,
                         const QString &brand, const QString &size, const QString &unit, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_itemId(itemId)
    , m_batch(batch)
{
    setWindowTitle(QStringLiteral("库存操作记录查看"));
    // Read before the labels are built and before Fill(), since both depend on it.
    m_batchMode = StoreAsks::BatchMode(busSend);
    // Null when the id is not in the cache. The labels taken from the item are then blank, but the
    // ledger is still queried by the id.
    const StockItem item = cache.FindItem(itemId);
    auto *layout = new QVBoxLayout(this);
    auto *labels = new QGridLayout;
    const struct {
        const char *label;
        QString value;
    } rows[] = {
        {"物品名称:", item ? item->GetName() : QString()},
        {"类别:", item ? cache.GetCategoryName(item->GetClass()) : QString()},
        {"批次:", m_batchMode ? batch : QString()},
        {"品牌:", m_batchMode ? brand : QString()},
        {"规格:", m_batchMode ? size : (item ? item->GetSize() : QString())},
        {"单位:", m_batchMode ? unit : (item ? item->GetUnit() : QString())},
    };
    int at = 0;
    for (const auto &row : rows) {
        // Three label and value pairs fit in a row. Entry 4 (规格) goes to row 1, label in column 2
        // and value in column 3.
        labels->addWidget(new QLabel(QString::fromUtf8(row.label), this), at / 3, (at % 3) * 2);
        labels->addWidget(new QLabel(row.value, this), at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    layout->addLayout(labels);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(new QLabel(m_batchMode ? QStringLiteral("以下是该物品该批次的所有库存操作记录")
                                              : QStringLiteral("以下是该物品的所有库存操作记录"),
                                  this),
                       1);
    auto *exportButton = new QPushButton(QStringLiteral("导出到Excel"), this);
    auto *printButton = new QPushButton(QStringLiteral("打印"), this);
    lineRow->addWidget(exportButton);
    lineRow->addWidget(printButton);
    layout->addLayout(lineRow);
    // Sorting by header is off, so the lines keep the order of the query and the total row stays
    // last.
    m_grid = StoreListGrid::Create(this, 3000, kColumns, false);
    layout->addWidget(m_grid, 1);
    resize(760, 460);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_grid->GetGridMgr()->ExportToExcel(); });
    connect(printButton, &QPushButton::clicked, this, [this] { m_grid->Print(); });
    Fill();
}

void CDlgHistory::Fill()
{
    QList<StockQueries::LedgerLine> lines;
    // On failure the grid keeps its header alone, without even a total row, which tells it apart
    // from an item with no ledger lines.
    if (!StockQueries::ItemHistory(m_busSend, m_itemId, m_batch, m_batchMode, &lines))
        return;
    double stock = 0;
    for (const StockQueries::LedgerLine &line : lines) {
        const TypeLook look = Look(line.type);
        QString price;
        if (look.price != TypeLook::kNone)
            price = StoreFormat::FormatMoney(look.price == TypeLook::kPriceOut ? line.priceOut : line.price);
        StoreListGrid::AppendRow(m_grid, {line.date, QString::fromUtf8(look.text), StoreFormat::FormatQuantity(m_busSend, line.quantity),
                                          StoreFormat::FormatQuantity(m_busSend, line.stockAfter), price,
                                          StoreAsks::OrgName(m_busSend, line.provider), GetWorkerName(m_busSend, line.receiver),
                                          GetWorkerName(m_busSend, line.operatorId)});
        // The total row shows the stock after the last line, not a sum. Lines ending at 10, 7 and
        // 12 give 12, and no lines give 0. This relies on the query returning the lines in date
        // order.
        stock = line.stockAfter;
    }
    // Only the first cell is given a text here; the closing stock is then set by column number.
    const int row = StoreListGrid::AppendRow(m_grid, {QStringLiteral("合计")});
    m_grid->SetItemText(row, kStockColumn, StoreFormat::FormatQuantity(m_busSend, stock));
    m_grid->Refresh();
}
