// Layout and rows of the expiry query.
#include "cdlgvaliddatequery.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "stockqueries.h"
#include "storeasks.h"
#include "storecache.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "hostnow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Thirteen columns in the order of the texts OnQuery() appends. A column added or moved here needs
// the same change there, or values land under the wrong heading.
const QList<StoreListGrid::Column> kColumns = {
    {"物品名称", 100}, {"批次", 70},    {"品牌", 80},     {"规格", 80},     {"单位", 55},
    {"单价", 65},      {"数量", 65},    {"进货日期", 80}, {"有效期至", 80}, {"厂商批号", 85},
    {"生产厂商", 90},  {"注册证", 90},  {"许可证", 90}};

} // namespace

CDlgValidDateQuery::CDlgValidDateQuery(PFN_BUS_SEND busSend, CStoreCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
{
    setWindowTitle(QStringLiteral("物品有效期查询"));
    // Starts with the host's current month as six digits. The grid stays empty until the user
    // presses the query button.
    m_until = new QLineEdit(HostNow(busSend).toString(QStringLiteral("yyyyMM")), this);
    // Admits digits only, in any number, so both the six-digit month and the eight-digit day can
    // be typed. An empty field passes too. The validator belongs to the field and is deleted with
    // it.
    m_until->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_until));
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    auto *exportButton = new QPushButton(QStringLiteral("导出到Excel"), this);
    auto *printButton = new QPushButton(QStringLiteral("打印"), this);
    auto *close = new QPushButton(QStringLiteral("退出"), this);
    auto *layout = new QVBoxLayout(this);
    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("查询有效期至"), this));
    controls->addWidget(m_until);
    controls->addWidget(new QLabel(QStringLiteral("(格式示例：201406或20140608)"), this));
    controls->addWidget(query);
    controls->addWidget(exportButton);
    controls->addWidget(printButton);
    controls->addWidget(close);
    controls->addStretch();
    layout->addLayout(controls);
    // Sorting by header is on here. The list has no total row that sorting could move away from
    // the end.
    m_grid = StoreListGrid::Create(this, 3000, kColumns, true);
    layout->addWidget(m_grid, 1);
    resize(980, 480);
    connect(query, &QPushButton::clicked, this, &CDlgValidDateQuery::OnQuery);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_grid->GetGridMgr()->ExportToExcel(); });
    connect(printButton, &QPushButton::clicked, this, [this] { m_grid->Print(); });
    connect(close, &QPushButton::clicked, this, &CDlgValidDateQuery::reject);
}

void CDlgValidDateQuery::OnQuery()
{
    QList<StockQueries::ExpiringBatch> batches;
    // The typed text goes to the query as it stands, without being turned into a date. The old
    // rows are removed only after success, so a failed query leaves the previous result on show.
    if (!StockQueries::ExpiringBatches(m_busSend, m_until->text().trimmed(), &batches))
        return;
    // Keeps the header row. A query that succeeds but finds nothing therefore ends with an empty
    // list under the headings.
    m_grid->DeleteNonFixedRows();
    // A batch carries only the item's id, so the name is looked up in the cache; the other cells
    // come from the batch itself.
    for (const StockQueries::ExpiringBatch &batch : batches)
        StoreListGrid::AppendRow(m_grid, {m_cache.GetItemName(batch.item), batch.no, batch.brand, batch.size, batch.unit,
                                          StoreFormat::FormatMoney(batch.price), StoreFormat::FormatQuantity(m_busSend, batch.quantity),
                                          batch.date, batch.validdate, batch.srcBatch, batch.producer, batch.regist,
                                          batch.licence});
    m_grid->Refresh();
}
