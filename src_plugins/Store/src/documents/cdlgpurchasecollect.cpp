// Rows and export of the purchase order summary.
#include "cdlgpurchasecollect.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "purchasedata.h"
#include "storecache.h"
#include "storeformat.h"
#include "storelistgrid.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {

// Same order as the Column enum and as the texts SetupOnce appends; the three must change
// together.
const QList<ListGridColumn> kColumns = {{"编号", 90}, {"类别", 120}, {"物品", 180}, {"规格", 120}, {"单位", 80}, {"采购总数", 80}};

} // namespace

CDlgPurchaseCollect::CDlgPurchaseCollect(const StoreContext &context, const QStringList &purchaseIds, QWidget *parent)
    : CSetupDialog(parent)
    , m_context(context)
    , m_ids(purchaseIds)
{
    setWindowTitle(QStringLiteral("采购单汇总"));
    auto *exportButton = new QPushButton(QStringLiteral("导出excel"), this);
    exportButton->setObjectName(QStringLiteral("button2121"));
    exportButton->setGeometry(10, 8, 90, 26);
    // The grid is in no layout; resizeEvent places it and uses m_grid unchecked, so it has to
    // exist before the first resize event.
    m_grid = StoreListGrid::Create(this, 3000, kColumns, true);
    m_grid->SetDefCellHeight(20);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_grid->GetGridMgr()->ExportToExcel(); });
    resize(720, 480);
}

void CDlgPurchaseCollect::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The top edge of 40 clears the button, which ends at 8 + 26 = 34. At 720 by 480 the corners
    // are (10, 40) and (710, 470).
    m_grid->setGeometry(QRect(QPoint(10, 40), QPoint(width() - 10, height() - 10)));
}

// Items no chosen order asks for are left out, as are lines of items no longer known.
bool CDlgPurchaseCollect::SetupOnce()
{
    // Totals are keyed by item id, and the loop walks the item cache instead of this map, so the
    // rows follow the cache's order.
    QMap<QString, double> totals;
    PurchaseData::ItemTotals(m_context.busSend, m_ids, &totals);
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        const auto total = totals.constFind(item->GetId());
        if (total == totals.cend())
            continue;
        const int row = StoreListGrid::AppendRow(m_grid, {item->GetSNumber(), m_context.cache.GetCategoryName(item->GetClass()),
                                                          item->GetName(), item->GetSize(), item->GetUnit(),
                                                          StoreFormat::FormatQuantity(m_context.busSend, *total)});
        // Keeps the item id with the row, as the visible number is a separate value.
        m_grid->SetCellName(row, kNumber, item->GetId());
        for (int col = 0; col < m_grid->GetColumnCount(); ++col)
            m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
    }
    m_grid->Refresh();
    return true;
}
