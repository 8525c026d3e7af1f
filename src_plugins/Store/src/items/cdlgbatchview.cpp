// Set-up and filling of the batch view.
#include "cdlgbatchview.h"
#include "cdlghistory.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "rescodemxrecord.h"
#include "stockcompute.h"
#include "storeformat.h"
#include "storeitemdata.h"
#include "storemodule.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


// Lists the stock batches of one item and opens the history of a double-clicked one. Both
// constructors look the item up in the cache, through the module instance or a given context, and
// then run Setup, which builds the window, recomputes the item's stock and fills the header and
// the grid. FillBatches reads the batches from the database again at each click on the check box.
// The column order is shared by this table, the texts in FillBatches and the cells that
// OnRowDblClk reads, so the three change together.
const ListGridColumn kBatchViewColumns[] = {{"批次", 60}, {"品牌", 70}, {"规格", 70}, {"单位", 45}, {"数量", 60}, {"入库单价", 65}, {"出库单价", 65},
                {"均价", 60}, {"日期", 65}, {"有效期", 65}, {"厂商批号", 65}, {"生产厂商", 70}, {"注册证", 70}, {"许可证", 70}};
// Must equal the number of table entries and of texts in FillBatches; the loop there would read
// past the array if it were larger.
constexpr int kColumnCount = 14;

} // namespace

CDlgBatchView::CDlgBatchView(QWidget *parent, const QString &itemId)
    : QDialog(parent)
{
    if (CStoreModule *module = CStoreModule::Instance()) {
        m_busSend = module->BusSend();
        m_cache = &module->Cache();
        m_item = m_cache->FindItem(itemId);
    }
    Setup();
}

CDlgBatchView::CDlgBatchView(const StoreContext &context, const QString &itemId, QWidget *parent)
    : QDialog(parent)
    , m_busSend(context.busSend)
    , m_cache(&context.cache)
    , m_item(context.cache.FindItem(itemId))
{
    Setup();
}

CDlgBatchView::~CDlgBatchView()
{
    // The manager has no parent to delete it. It goes here, before the base class destroys the
    // grid as a child of the dialog.
    delete m_gridMgr;
}

void CDlgBatchView::Setup()
{
    setWindowTitle(QStringLiteral("物品各批次信息"));
    resize(900, 520);
    m_name = new QLabel(this);
    m_category = new QLabel(this);
    m_quantity = new QLabel(this);
    m_showAll = new QCheckBox(QStringLiteral("全部显示，否则只显示库存量大于0的批次数据"), this);
    auto *exportButton = new QPushButton(QStringLiteral("导出到Excel"), this);
    auto *printButton = new QPushButton(QStringLiteral("打印"), this);
    m_grid = new CGridCtrl(1, kColumnCount, 1, 0);
    m_grid->setParent(this);
    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("物品名称:"), this), 0, 0);
    header->addWidget(m_name, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("类别:"), this), 0, 2);
    header->addWidget(m_category, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("系统当前库存量:"), this), 0, 4);
    header->addWidget(m_quantity, 0, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("批次列表(双击可以查看该批次的所有库存操作记录)"), this));
    buttons->addStretch();
    buttons->addWidget(m_showAll);
    buttons->addWidget(exportButton);
    buttons->addWidget(printButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    m_gridMgr = new CGridMgr;
    ListGrid::Setup(m_grid, m_gridMgr, kBatchViewColumns);
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(20);
    // Clicked fires for the user only, so ticking the box from code does not refill the grid.
    connect(m_showAll, &QCheckBox::clicked, this, &CDlgBatchView::FillBatches);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_gridMgr->ExportToExcel(); });
    connect(printButton, &QPushButton::clicked, this, [this] { m_grid->Print(); });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnRowDblClk(nm.iRow);
    });
    // Without an item or a connection the window still opens, with empty labels and no batches.
    if (!m_item || !m_busSend)
        return;
    // Has to run before the quantity label and the batch list are filled, or they could show
    // figures from before the recomputation.
    StockCompute::RecomputeItemStockFor(this, m_busSend, *m_item);
    m_name->setText(m_item->GetName());
    m_category->setText(m_cache->GetCategoryName(m_item->GetClass()));
    m_quantity->setText(StoreFormat::FormatQuantity(m_busSend, m_item->GetQuantity()));
    FillBatches();
}

void CDlgBatchView::FillBatches()
{
    if (!m_item || !m_busSend)
        return;
    QList<StockBatch> batches;
    // A failed read returns before the grid is touched, so the rows of the last successful one
    // stay.
    if (!StoreItemData::ReadItemBatches(m_busSend, m_item->GetId(), m_showAll->isChecked(), batches))
        return;
    // Row 0 is the header: three batches make four rows, with the data in rows 1 to 3. An empty
    // list leaves the header alone.
    m_grid->SetRowCount(batches.size() + 1);
    int row = 1;
    for (const StockBatch &batch : batches) {
        const QString texts[] = {batch->GetNo(), batch->GetBrand(), batch->GetSize(), batch->GetUnit(),
                                 StoreFormat::FormatQuantity(m_busSend, batch->GetQuantity()),
                                 StoreFormat::FormatMoney(batch->GetPrice()), StoreFormat::FormatMoney(batch->GetPrice_out()),
                                 StoreFormat::FormatMoney(batch->GetAverage_price()), batch->GetDate(), batch->GetValiddate(),
                                 batch->GetSrcBatch(), batch->GetProducer(), batch->GetRegist(), batch->GetLicence()};
        for (int col = 0; col < kColumnCount; ++col)
            m_grid->SetItemText(row, col, texts[col]);
        // The batch id travels with the first cell without being displayed.
        m_grid->SetCellName(row, 0, batch->GetId());
        m_grid->SetRowHeight(row, 20);
        ++row;
    }
    m_grid->Refresh();
}

// The history of the batch in the row: batch number, brand, size, unit.
void CDlgBatchView::OnRowDblClk(int row)
{
    // A double click on the header or outside the rows is ignored.
    if (row < 1 || row >= m_grid->GetRowCount() || !m_item || !m_cache)
        return;
    // The batch is identified by the texts of columns 0 to 3, read from the grid itself, because
    // sorting by a header can leave the rows in another order than they were read.
    CDlgHistory history(m_busSend, *m_cache, m_item->GetId(), m_grid->GetItemText(row, 0), m_grid->GetItemText(row, 1),
                        m_grid->GetItemText(row, 2), m_grid->GetItemText(row, 3), this);
    history.exec();
}
