// Layout and figures of the balance statistics.
#include "cdlgbalance.h"

#include "cardtypetotals.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "plancache.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {

// One type column and two groups of four figures, 1 + 2 * 4 = 9; the groups start at columns 1 and
// 5. PutTotal and the header both count on the four figures standing side by side.
constexpr int kBalanceColumns = 9;
constexpr int kBalanceColumnWidth = 100;
constexpr int kValidFirst = 1;
constexpr int kExpiredFirst = 5;
const QColor kBalanceSumColour(156, 225, 245);

} // namespace

CDlgBalance::CDlgBalance(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_mgr(std::make_unique<CGridMgr>())
{
    setWindowTitle(QStringLiteral("会员卡余额统计"));
    auto *exportButton = new QPushButton(QStringLiteral("导出excel"), this);
    exportButton->setObjectName(QStringLiteral("button1004"));
    exportButton->setGeometry(10, 8, 90, 26);
    connect(exportButton, &QPushButton::clicked, this, &CDlgBalance::ExportToExcel);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(10, 40, 900, 300), this, 3100);
    m_grid->setObjectName(QStringLiteral("grid3100"));
    ListGrid::SetLook(m_grid, m_mgr.get());
    m_grid->SetHeaderSort(true);
    // The grid is made before this, as resizeEvent uses m_grid without testing it.
    resize(kBalanceColumns * kBalanceColumnWidth + 40, 360);
    Fill();
}

// The grid goes before the manager it works with.
CDlgBalance::~CDlgBalance()
{
    // This body runs before the members are destroyed, so m_mgr is still alive here.
    delete m_grid;
}

void CDlgBalance::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // This QRect takes both corners as inclusive, so width() - 11 leaves 10 pixels free on the
    // right: at width 940 the grid ends at pixel 929.
    m_grid->setGeometry(QRect(QPoint(10, 40), QPoint(width() - 11, height() - 11)));
}

void CDlgBalance::BuildHeader()
{
    m_grid->SetRowCount(2);
    m_grid->SetColumnCount(kBalanceColumns);
    m_grid->SetFixedRowCount(2);
    const char *figures[] = {"卡数量", "当前本金余额", "当前赠金余额", "累计消费"};
    for (int col = 0; col < kBalanceColumns; ++col) {
        m_grid->SetColumnWidth(col, kBalanceColumnWidth);
        // Column 0 has no figure. (col - 1) % 4 repeats the four captions: column 4 gives index 3,
        // and column 5 gives index 0 again.
        if (col > 0)
            m_grid->SetItemText(1, col, QString::fromUtf8(figures[(col - 1) % 4]));
        for (int row = 0; row < 2; ++row)
            m_grid->SetItemFormat(row, col, ListGrid::kHeaderFormat);
    }
    m_grid->SetItemText(0, 0, QStringLiteral("会员卡类型"));
    m_grid->SetCellCombine(0, 0, 1, 0);
    m_grid->SetItemText(0, kValidFirst, QStringLiteral("正常会员卡"));
    m_grid->SetCellCombine(0, kValidFirst, 0, 3);
    m_grid->SetItemText(0, kExpiredFirst, QStringLiteral("过期会员卡"));
    m_grid->SetCellCombine(0, kExpiredFirst, 0, 3);
}

// The cell in column 0 carries the type id as its name, so a type that comes in both lists gets
// one row. The search starts below the header rows. A type the cache does not know still gets a
// row, with an empty text.
int CDlgBalance::RowOfType(const QString &typeId)
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, 0) == typeId)
            return row;
    }
    const int row = m_grid->GetRowCount();
    m_grid->SetRowCount(row + 1);
    const PlanEntry plan = m_cache.FindPlan(typeId);
    m_grid->SetItemText(row, 0, plan ? plan->GetCatName() : QString());
    m_grid->SetCellName(row, 0, typeId);
    return row;
}

void CDlgBalance::PutTotal(int row, int firstCol, const CardTypeTotal &total)
{
    m_grid->SetItemText(row, firstCol, QString::number(total.count, 'f', 0));
    m_grid->SetItemText(row, firstCol + 1, FormatAmount(total.fee));
    m_grid->SetItemText(row, firstCol + 2, FormatAmount(total.bonus));
    m_grid->SetItemText(row, firstCol + 3, FormatAmount(total.consumeall));
}

void CDlgBalance::AddSumRow()
{
    const int sumRow = m_grid->GetRowCount();
    m_grid->SetRowCount(sumRow + 1);
    m_grid->SetItemText(sumRow, 0, QStringLiteral("合计"));
    for (int col = 0; col < kBalanceColumns; ++col)
        m_grid->SetItemBkColour(sumRow, col, kBalanceSumColour);
    for (int col = 1; col < kBalanceColumns; ++col) {
        double sum = 0;
        for (int row = m_grid->GetFixedRowCount(); row < sumRow; ++row)
            sum += m_grid->GetItemText(row, col).toDouble();
        const bool isCount = col == kValidFirst || col == kExpiredFirst;
        m_grid->SetItemText(sumRow, col, QString::number(sum, 'f', isCount ? 0 : 2));
    }
}

// The valid cards make their rows first; the expired ones then join those rows or append new ones.
// The sum row must come last, as RowOfType appends at the end and the sum covers just the rows
// above it. Without a connection only the header is left.
void CDlgBalance::Fill()
{
    m_grid->DeleteAllItems();
    BuildHeader();
    std::vector<CardTypeTotal> valid, expired;
    const QString today = HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd"));
    if (CardTypeTotals::Read(m_busSend, today, &valid, &expired)) {
        for (const CardTypeTotal &total : valid)
            PutTotal(RowOfType(total.type), kValidFirst, total);
        for (const CardTypeTotal &total : expired)
            PutTotal(RowOfType(total.type), kExpiredFirst, total);
        AddSumRow();
    }
    m_grid->Refresh();
}

void CDlgBalance::ExportToExcel()
{
    m_mgr->ExportToExcel();
}
