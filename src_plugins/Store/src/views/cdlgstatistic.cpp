// Layout and rows of the supplier statistic.
#include "cdlgstatistic.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "stockqueries.h"
#include "storeasks.h"
#include "storeformat.h"
#include "storelistgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stored as the data of the combo entries and read back by OnStatistic(), so the choice does not
// depend on the entries' order or wording.
constexpr int kMerged = 1;
constexpr int kDetailed = 2;
// These five columns are also the first five of the detailed set. OnStatistic() relies on this: it
// builds the five texts once and appends four more for the detailed form.
const QList<StoreListGrid::Column> kMergedColumns = {
    {"供货商", 200}, {"物品名称", 200}, {"供货(入库)数量", 120}, {"单位", 100}, {"规格", 100}};
const QList<StoreListGrid::Column> kDetailedColumns = {
    {"供货商", 150}, {"物品名称", 150}, {"供货(入库)数量", 110}, {"单位", 60},   {"规格", 60},
    {"日期", 70},    {"价格", 60},      {"物品批次", 80},        {"有效期至", 60}};

} // namespace

CDlgStatistic::CDlgStatistic(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("供应商统计"));
    // Creates both pickers and sets the members, so it has to run before they are added to the
    // layout.
    StoreListGrid::PeriodPickers(this, &m_from, &m_to);
    m_kind = new QComboBox(this);
    m_kind->addItem(QStringLiteral("合并统计"), kMerged);
    m_kind->addItem(QStringLiteral("明细统计"), kDetailed);
    m_kind->setCurrentIndex(0);
    auto *run = new QPushButton(QStringLiteral("统  计"), this);
    auto *exportButton = new QPushButton(QStringLiteral("导出到EXCEL"), this);
    m_title = new QLineEdit(this);
    m_title->setReadOnly(true);

    auto *layout = new QVBoxLayout(this);
    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("统计时间从"), this));
    controls->addWidget(m_from);
    controls->addWidget(new QLabel(QStringLiteral("到"), this));
    controls->addWidget(m_to);
    controls->addWidget(new QLabel(QStringLiteral("统计形式"), this));
    controls->addWidget(m_kind);
    controls->addWidget(run);
    controls->addWidget(exportButton);
    controls->addStretch();
    layout->addLayout(controls);
    layout->addWidget(m_title);
    // Starts with the merged headings to match the preselected entry. No query is run until the
    // button is pressed.
    m_grid = StoreListGrid::Create(this, 3000, kMergedColumns, false);
    layout->addWidget(m_grid, 1);
    resize(820, 480);
    connect(run, &QPushButton::clicked, this, &CDlgStatistic::OnStatistic);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_grid->GetGridMgr()->ExportToExcel(); });
}

// Each run takes the period and the form from the controls anew and replaces the previous result
// completely.
void CDlgStatistic::OnStatistic()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    const bool merged = m_kind->currentData().toInt() == kMerged;
    // The title records what the rows were made with, ending in 合并统计 or 明细统计. It stays unchanged
    // when the pickers are moved later without a new run.
    m_title->setText(QStringLiteral("%1到%2入库情况%3")
                         .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")),
                              m_kind->currentText()));
    // Done before the query because the two forms differ in width, 5 columns against 9. It also
    // drops the old rows, so a failed query leaves the new title and headings over an empty grid.
    StoreListGrid::SetColumns(m_grid, merged ? kMergedColumns : kDetailedColumns);
    QList<StockQueries::SupplyLine> lines;
    if (!StockQueries::SupplierStatistic(m_busSend, from, to, merged, &lines))
        return;
    for (const StockQueries::SupplyLine &line : lines) {
        QStringList texts{StoreAsks::OrgName(m_busSend, line.provider), line.name,
                          StoreFormat::FormatQuantity(m_busSend, line.quantity), line.unit, line.size};
        // Date, price, batch and expiry belong to a single stock-in line, so a merged row ends
        // after the size.
        if (!merged)
            texts << line.date << StoreFormat::FormatMoney(line.price) << line.batch << line.validdate;
        StoreListGrid::AppendRow(m_grid, texts, 22);
    }
    m_grid->Refresh();
}
