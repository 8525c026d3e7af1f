/*
 * Lists takings per cashier and day, with optional columns for membership card top-ups less
 * refunds. The header is built first and fills m_keys, one key per grid column; all later steps
 * decide by these keys what a column holds. OnQuery writes the receipt rows, merges the card days
 * into them, closes the last cashier's block, adds up the combined columns and then writes
 * subtotals and the grand total. Each step reads the cells left by the one before, so their order
 * matters. Rows 0 and 1 are the header and columns 0 and 1 the cashier and date, so figures begin
 * at 2.
 */
#include "cdlgreceiver.h"

#include "chargecashierqueries.h"
#include "chargemodule.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using ChargeCashierQueries::CashierDay;

namespace {

constexpr int kReceiverRightOwnOnly = 1863;
// The operation type whose amounts OnQuery subtracts; other types are added.
constexpr int kReceiverCardRefund = 10;
const QColor kReceiverSubtotalColour(255, 255, 200);
const QColor kReceiverTotalColour(255, 220, 220);
const QColor kReceiverFeeColour(156, 225, 245);
constexpr unsigned kReceiverFigureFormat = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;
// A key's prefix tells its source: "charge_" for receipts, "fill_" for card operations, none for
// the combined columns. The part after the prefix links the three, as in "cash", "charge_cash" and
// "fill_cash".
const QString kChargePrefix = QStringLiteral("charge_");
const QString kFillPrefix = QStringLiteral("fill_");

} // namespace

CDlgReceiver::CDlgReceiver(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("收款员统计"))
{
    AddTodayRange();
    AddCashierChooser(1148, 2065, CheckRight(m_busSend, kReceiverRightOwnOnly, false) != 0);
    auto *showCard = AddControl(2075, new QCheckBox(QStringLiteral("统计会员卡实收"), this));
    showCard->setChecked(m_module.Options().bShowCard);
    // Connected after the initial setChecked, so that restoring the stored choice does not save
    // the options and rebuild the header.
    connect(showCard, &QCheckBox::toggled, this, &CDlgReceiver::OnShowCardChanged);
    auto *query = AddButton(2025, QStringLiteral("查 询"));
    query->setDefault(true);
    connect(query, &QPushButton::clicked, this, &CDlgReceiver::OnQuery);
    connect(AddButton(1004, QStringLiteral("导出Excel")), &QPushButton::clicked, this, [this] { ExportGrid(); });
    connect(AddButton(1143, QStringLiteral("打印")), &QPushButton::clicked, this, [this] { PrintGrid(); });
    EndFilterRow();
    // Needs the check box to exist, because the header depends on ShowCard().
    BuildCashierHeader();
    resize(1200, 560);
}

bool CDlgReceiver::IsSubtotal(int row) const
{
    return m_grid->GetItemData(row, 0) == kSubtotalRow;
}

// Reads the figure back from the cell's text; an empty cell gives 0, which lets OnQuery add to
// card cells not yet written.
double CDlgReceiver::Number(int row, int col) const
{
    return m_grid->GetItemText(row, col).toDouble();
}

bool CDlgReceiver::ShowCard() const
{
    return static_cast<QCheckBox *>(Control(2075))->isChecked();
}

// Stores the choice and rebuilds the header, which also removes the rows shown; they come back
// with the next query.
void CDlgReceiver::OnShowCardChanged(bool on)
{
    m_module.Options().bShowCard = on;
    m_module.SaveChargeOptions();
    BuildCashierHeader();
}

// Appends columns at the right edge, with the group caption merged across row 0 and the column
// captions in row 1. m_keys grows by the same columns, so m_keys[col] keeps matching grid column
// col.
void CDlgReceiver::AddGroup(const QString &caption, const QList<std::pair<QString, QString>> &columns, int width,
                            int methodWidth)
{
    const int first = m_grid->GetColumnCount();
    m_grid->SetColumnCount(first + int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const int col = first + i;
        m_grid->SetItemText(1, col, columns[i].first);
        m_grid->SetCellName(1, col, columns[i].second);
        m_grid->SetItemFormat(0, col, ListGrid::kHeaderFormat);
        m_grid->SetItemFormat(1, col, ListGrid::kHeaderFormat);
        // The first five columns take width, the rest methodWidth. A group with fewer than five
        // fixed columns thus has its first methods in width as well.
        m_grid->SetColumnWidth(col, i < 5 ? width : methodWidth);
        m_keys << columns[i].second;
    }
    m_grid->SetItemText(0, first, caption);
    m_grid->SetCellCombine(0, first, 0, int(columns.size()) - 1);
}

void CDlgReceiver::BuildCashierHeader()
{
    m_grid->DeleteNonFixedRows();
    // Drops the previous groups, so that AddGroup starts again at column 2.
    m_grid->SetColumnCount(2);
    m_grid->SetRowCount(2);
    m_grid->SetFixedRowCount(2);
    // Two empty keys stand for the cashier and date columns and keep key index and column index
    // equal.
    m_keys = {QString(), QString()};
    for (int col : {0, 1}) {
        m_grid->SetItemText(0, col, col == 0 ? QStringLiteral("收款员") : QStringLiteral("日期"));
        m_grid->SetItemFormat(0, col, ListGrid::kHeaderFormat);
        m_grid->SetCellCombine(0, col, 1, 0);
        m_grid->SetColumnWidth(col, col == 0 ? 60 : 80);
    }
    QList<PAY_METHOD> methods;
    for (const PAY_METHOD &method : m_module.Cache().GetPaymentMethods(false))
        if (method.enabled)
            methods << method;
    // Takes the columns by value and returns the extended copy; each enabled method gets the
    // group's prefix before its column name.
    const auto withMethods = [&methods](QList<std::pair<QString, QString>> columns, const QString &prefix) {
        for (const PAY_METHOD &method : methods)
            columns.append({method.name, prefix + method.column});
        return columns;
    };
    // This group has to come before the others: CombineGroups walks from the left and stops at the
    // first prefixed key.
    if (ShowCard())
        AddGroup(QStringLiteral("患者消费实收+会员卡实收"),
                 withMethods({{QStringLiteral("总计"), QStringLiteral("fee")},
                              {QStringLiteral("现金"), QStringLiteral("cash")},
                              {QStringLiteral("银行卡"), QStringLiteral("bank")},
                              {QStringLiteral("会员卡"), QStringLiteral("card")},
                              {QStringLiteral("其中：赠金"), QStringLiteral("bonus")}},
                             QString()),
                 70, 70);
    AddGroup(QStringLiteral("患者消费实收"),
             withMethods({{QStringLiteral("合计"), QStringLiteral("charge_fee")},
                          {QStringLiteral("现 金"), QStringLiteral("charge_cash")},
                          {QStringLiteral("银行卡"), QStringLiteral("charge_bank")},
                          {QStringLiteral("会员卡"), QStringLiteral("charge_card")},
                          {QStringLiteral("其中：赠金"), QStringLiteral("charge_bonus")}},
                         kChargePrefix),
             70, 75);
    if (ShowCard()) {
        // The card group has three fixed columns; its methods follow at once.
        QList<std::pair<QString, QString>> fill = {{QStringLiteral("合计"), QStringLiteral("fill_fee")},
                                                   {QStringLiteral("现 金"), QStringLiteral("fill_cash")},
                                                   {QStringLiteral("银行卡"), QStringLiteral("fill_bank")}};
        AddGroup(QStringLiteral("会员卡实收(充值-退款)"), withMethods(fill, kFillPrefix), 70, 70);
    }
    m_grid->Refresh();
}

// before is the row to insert in front of, and -1 appends at the end.
int CDlgReceiver::AppendDataRow(int before, const QString &receiver, const QString &date)
{
    const int row = m_grid->InsertRow(QString(), before);
    m_grid->SetItemText(row, 0, GetWorkerName(m_busSend, receiver));
    m_grid->SetCellName(row, 0, receiver);
    m_grid->SetItemText(row, 1, date);
    return row;
}

int CDlgReceiver::AppendSubtotalRow()
{
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 1, QStringLiteral("小计"));
    m_grid->SetItemData(row, 0, kSubtotalRow);
    // Colours every column, since the number of columns depends on the card option and the enabled
    // methods.
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        m_grid->SetItemBkColour(row, c, kReceiverSubtotalColour);
    return row;
}

// The row a card day goes to: the cashier's row of that day, a new row after
// his last earlier day, before his first day when all of his are later, or
// a new block at the end.
int CDlgReceiver::CardRowFor(const CashierDay &day)
{
    int firstOfBlock = -1, afterEarlier = -1;
    for (int row = 2; row < m_grid->GetRowCount(); ++row) {
        // A subtotal or another cashier's row ends the search once the block was found; before
        // that it is skipped.
        if (IsSubtotal(row) || m_grid->GetCellName(row, 0) != day.receiver) {
            if (firstOfBlock >= 0)
                break;
            continue;
        }
        if (firstOfBlock < 0)
            firstOfBlock = row;
        // Dates are compared as text, which gives the order in time only while all are written
        // alike with the year first, then month and day.
        const QString date = m_grid->GetItemText(row, 1);
        if (date == day.date)
            return row;
        if (date < day.date)
            afterEarlier = row;
    }
    int row = -1;
    // With rows for the 3rd and 5th, a card day of the 4th goes in just below the 3rd. If it were
    // the 2nd, afterEarlier would stay -1 and the row would go above the 3rd.
    if (afterEarlier >= 0) {
        row = AppendDataRow(afterEarlier + 1, day.receiver, day.date);
    } else if (firstOfBlock >= 0) {
        row = AppendDataRow(firstOfBlock, day.receiver, day.date);
    } else {
        // Another cashier's block before it is closed first.
        const int last = m_grid->GetRowCount() - 1;
        // The receipt loop leaves its last block open, so a new cashier needs this subtotal first.
        // The test for row 2 keeps it from following the header directly when there were no
        // receipts.
        if (last >= 2 && !IsSubtotal(last) && m_grid->GetCellName(last, 0) != day.receiver)
            AppendSubtotalRow();
        row = AppendDataRow(-1, day.receiver, day.date);
    }
    // A row created for a card day has no receipts, so its other columns show zero; OnQuery writes
    // the card columns right after.
    for (int col = 2; col < m_keys.size(); ++col)
        if (!m_keys[col].startsWith(kFillPrefix))
            m_grid->SetItemText(row, col, FormatAmount(0));
    return row;
}

void CDlgReceiver::OnQuery()
{
    CRecordsetLease rs(m_busSend);
    m_grid->DeleteNonFixedRows();
    if (!rs) {
        m_grid->Refresh();
        return;
    }
    QDate begin, end;
    // Returns with the grid already emptied, so no earlier result remains.
    if (!ReadDates(1185, 1186, begin, end))
        return;
    StatisticScope::ApplyDateRule(m_busSend, begin, end);
    const QString cashierId = ChosenCashier(1148);
    QList<CashierDay> receipts, cards;
    ChargeCashierQueries::ReceiptDays(rs.Get(), begin, end, cashierId, receipts);
    // Card days are fetched only when the grid has columns for them.
    if (ShowCard())
        ChargeCashierQueries::CardDays(rs.Get(), begin, end, cashierId, cards);
    // Both lists are complete, so the recordset is not held while names are looked up.
    rs = CRecordsetLease();

    QString lastCashier;
    for (const CashierDay &day : receipts) {
        // Closes a block when the next cashier begins. The last block stays open, so that card
        // days can still be added to it before its subtotal is written.
        if (!lastCashier.isEmpty() && day.receiver != lastCashier)
            AppendSubtotalRow();
        lastCashier = day.receiver;
        const int row = AppendDataRow(-1, day.receiver, day.date);
        // Combined and card columns start at zero here and are filled by the later steps.
        for (int col = 2; col < m_keys.size(); ++col)
            m_grid->SetItemText(row, col, FormatAmount(m_keys[col].startsWith(kChargePrefix) ? day.figures.value(m_keys[col]) : 0.0));
    }
    for (const CashierDay &day : cards) {
        const int row = CardRowFor(day);
        // Several card entries may meet in one row, so each is added to what the cell holds: a
        // top-up of 200 and a refund of 50 leave 150.
        const double sign = day.operType == kReceiverCardRefund ? -1.0 : 1.0;
        for (int col = 2; col < m_keys.size(); ++col)
            if (m_keys[col].startsWith(kFillPrefix))
                m_grid->SetItemText(row, col, FormatAmount(Number(row, col) + sign * day.figures.value(m_keys[col])));
    }
    // Closes the last block, once receipts and card days are both in.
    AppendSubtotalRow();
    // Comes before the subtotals, which add up the combined cells as well.
    if (ShowCard())
        CombineGroups();
    // Comes before the formatting, so that the grand total row is formatted too.
    WriteSubtotalsAndTotal();
    FormatFigures();
    m_grid->Refresh();
}

// Each combined column: its "charge_" and "fill_" columns added up.
void CDlgReceiver::CombineGroups()
{
    for (int row = 2; row < m_grid->GetRowCount(); ++row) {
        if (IsSubtotal(row))
            continue;
        for (int col = 2; col < m_keys.size(); ++col) {
            const QString &key = m_keys[col];
            // The combined columns stand leftmost, so the first prefixed key ends them.
            if (key.startsWith(kChargePrefix) || key.startsWith(kFillPrefix))
                break;
            double sum = 0;
            // For "cash", 80 in "charge_cash" and 200 in "fill_cash" give 280. The card group has
            // no "fill_card", so "card" takes its receipt amount alone, unless a payment method's
            // column bears that name.
            for (int other = col + 1; other < m_keys.size(); ++other)
                if (m_keys[other] == kChargePrefix + key || m_keys[other] == kFillPrefix + key)
                    sum += Number(row, other);
            m_grid->SetItemText(row, col, FormatAmount(sum));
        }
    }
}

void CDlgReceiver::WriteSubtotalsAndTotal()
{
    // Taken before the grand total row is added, so that row is not part of the sums.
    const int rows = m_grid->GetRowCount();
    std::vector<double> total(size_t(m_keys.size()), 0.0);
    // Data rows feed both the running subtotal and the total, while a subtotal row takes the first
    // and resets it. Rows 10 and 20, a subtotal, row 5 and a subtotal give 30, 5 and a total of
    // 35. Adding only data rows keeps amounts from counting twice.
    for (int col = 2; col < m_keys.size(); ++col) {
        double running = 0;
        for (int row = 2; row < rows; ++row) {
            if (!IsSubtotal(row)) {
                running += Number(row, col);
                total[size_t(col)] += Number(row, col);
                continue;
            }
            m_grid->SetItemText(row, col, FormatAmount(running));
            running = 0;
        }
    }
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 0, QStringLiteral("总合计"));
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        m_grid->SetItemBkColour(row, col, kReceiverTotalColour);
        // The first two columns hold the caption and the empty date cell, so they get the colour
        // but no figure.
        if (col >= 2)
            m_grid->SetItemText(row, col, FormatAmount(total[size_t(col)]));
    }
}

void CDlgReceiver::FormatFigures()
{
    for (int row = 2; row < m_grid->GetRowCount(); ++row)
        for (int col = 2; col < m_keys.size(); ++col) {
            m_grid->SetItemFormat(row, col, kReceiverFigureFormat);
            // Matches "fee", "charge_fee" and "fill_fee", the sum column of each group. Its colour
            // replaces the subtotal and total colours in those cells.
            if (m_keys[col].endsWith(QLatin1String("fee")))
                m_grid->SetItemBkColour(row, col, kReceiverFeeColour);
        }
}
