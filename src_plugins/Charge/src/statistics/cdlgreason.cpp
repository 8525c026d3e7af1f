/*
 * Lists discounts per cashier and description, with subtotals and a grand total. Run fetches the
 * rows, writes them and inserts a marked, still empty subtotal row wherever the cashier changes.
 * WriteSubtotals then goes over the finished grid and fills the marked rows from the cells above
 * them. The grand total is added up separately from the query rows. Row 0 is the title and row 1
 * the captions, so data begins at row 2.
 */
#include "cdlgreason.h"

#include "chargecashierqueries.h"
#include "chargemodule.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace {

constexpr int kReasonRightOwnOnly = 1863;
const ListGridColumn kReasonColumns[] = {{"收款员", 100}, {"折扣类型", 150}, {"折扣金额", 150}, {"次数", 100}};
const QColor kReasonSubtotalColour(255, 255, 200);
const QColor kReasonTotalColour(156, 225, 245);

} // namespace

CDlgReason::CDlgReason(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("折扣原因统计"))
{
    // The result of the right check is handed to the chooser as its last argument.
    AddCashierChooser(2011, 2065, CheckRight(m_busSend, kReasonRightOwnOnly, false) != 0);
    AddTodayRange();
    connect(AddButton(1004, QStringLiteral("统 计")), &QPushButton::clicked, this, &CDlgReason::Run);
    connect(AddButton(2151, QStringLiteral("导出excel")), &QPushButton::clicked, this, [this] { ExportGrid(); });
    EndFilterRow();
    ListGrid::SetHeader(m_grid, kReasonColumns);
    PutTitleRowAbove();
    m_grid->Refresh();
}

// Leaves the figures empty; the item data in column 0 is how WriteSubtotals finds the row later.
int CDlgReason::AppendSubtotalRow()
{
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 0, QStringLiteral("小计"));
    m_grid->SetItemData(row, 0, kSubtotalRow);
    for (int c = 0; c < 4; ++c)
        m_grid->SetItemBkColour(row, c, kReasonSubtotalColour);
    return row;
}

void CDlgReason::Run()
{
    auto *cashiers = static_cast<QComboBox *>(Control(2011));
    if (cashiers->currentIndex() < 0)
        return;
    const QString cashierId = ChosenCashier(2011);
    QDate begin, end;
    if (!ReadDates(1185, 1186, begin, end))
        return;
    StatisticScope::ApplyDateRule(m_busSend, begin, end);
    m_grid->DeleteNonFixedRows();
    m_grid->SetItemText(0, 0,
                        QStringLiteral("营业日期：%1 - %2")
                            .arg(begin.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd"))));
    QList<ChargeCashierQueries::DiscountRow> rows;
    {
        // The inner block ends the lease before the loop below looks up names over the bus.
        CRecordsetLease rs(m_busSend);
        if (!rs) {
            m_grid->Refresh();
            return;
        }
        ChargeCashierQueries::DiscountsByCashier(rs.Get(), begin, end, cashierId, rows);
    }
    double totalSum = 0;
    int totalCount = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChargeCashierQueries::DiscountRow &discount = rows[i];
        // Compares with the row before, so the rows must arrive grouped by cashier; otherwise one
        // cashier would get several subtotals.
        if (i > 0 && discount.receiver != rows[i - 1].receiver)
            AppendSubtotalRow();
        const int row = m_grid->InsertRow(QString());
        m_grid->SetItemText(row, 0, GetWorkerName(m_busSend, discount.receiver));
        // Keeps the cashier's id behind the displayed name.
        m_grid->SetCellName(row, 0, discount.receiver);
        m_grid->SetItemText(row, 1, discount.plan);
        m_grid->SetItemText(row, 2, FormatAmount(discount.sum));
        m_grid->SetItemText(row, 3, discount.count);
        totalSum += discount.sum;
        // The count arrives as text and is shown unchanged; for the total, text that is not a
        // number counts as 0.
        totalCount += discount.count.toInt();
    }
    // Closes the last cashier, whom no following row closes. With no rows at all the grid still
    // gets a subtotal and a total of zero.
    AppendSubtotalRow();
    WriteSubtotals();
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 0, QStringLiteral("合计"));
    m_grid->SetItemText(row, 2, FormatAmount(totalSum));
    m_grid->SetItemText(row, 3, QString::number(totalCount));
    for (int c = 0; c < 4; ++c)
        m_grid->SetItemBkColour(row, c, kReasonTotalColour);
    m_grid->Refresh();
}

void CDlgReason::WriteSubtotals()
{
    for (const int col : {2, 3}) {
        double running = 0;
        for (int row = 2; row < m_grid->GetRowCount(); ++row) {
            if (m_grid->GetItemData(row, 0) != kSubtotalRow) {
                running += m_grid->GetItemText(row, col).toDouble();
                continue;
            }
            // Counts are written without decimals, so 3 stays "3".
            m_grid->SetItemText(row, col, col == 2 ? FormatAmount(running) : QString::number(running, 'f', 0));
            running = 0;
        }
    }
}
