// The stock query view's date-bound tabs: the movement lists of one operation
// type, the period statistic per item and the recipient statistic. Their
// grid headers, and the stock list's, are built here too.
#include "cstoreform.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "stockcompute.h"
#include "storeformat.h"
#include "workername.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QComboBox>

#include <array>
#include <vector>

namespace {

// Shared by the header cells and the captions of the totals rows.
constexpr unsigned kCentred = 37;
// Column 3 holds the opening stock, so the period columns run from 4 up to the one before the
// closing column.
constexpr int kStatFirst = 4;   // first period column of the statistics

// One ledger tab: type is both the tab's number and the operation type passed to the ledger
// reader, and titles holds its column headings from left to right.
struct MovementTab {
    int type;
    std::vector<const char *> titles;
};

// The entries are found by type, not by position, so their order is free. The order of titles is
// not: RefreshMovements appends its cell texts in the same sequence, so a title added, dropped or
// moved here needs the same change there. Type 4 has no partner column after the operator, type 1
// ends with the gift quantity, and type 5 has neither prices nor batch data.
const MovementTab kMovementTabs[] = {
    {1, {"名称", "类别", "品牌", "规格", "单位", "入库数量", "入库单价", "入库金额", "入库日期", "操作员", "供应商", "备注",
         "批次", "厂商批号", "生产厂商", "注册证", "许可证", "赠品数量"}},
    {2, {"名称", "类别", "品牌", "规格", "单位", "出库数量", "出库单价", "出库金额", "出库日期", "操作员", "领用人", "备注",
         "批次", "厂商批号", "生产厂商", "注册证", "许可证"}},
    {3, {"名称", "类别", "品牌", "规格", "单位", "退库数量", "退库单价", "退库金额", "退库日期", "操作员", "退库人", "备注",
         "批次", "厂商批号", "生产厂商", "注册证", "许可证"}},
    {6, {"名称", "类别", "品牌", "规格", "单位", "退厂数量", "退厂单价", "退厂金额", "退厂日期", "操作员", "供应商", "备注",
         "批次", "厂商批号", "生产厂商", "注册证", "许可证"}},
    {4, {"名称", "类别", "品牌", "规格", "单位", "库损数量", "库损单价", "库损金额", "库损日期", "操作员", "备注", "批次",
         "厂商批号", "生产厂商", "注册证", "许可证"}},
    {5, {"名称", "类别", "品牌", "规格", "单位", "损益数量", "盘库日期", "操作员", "类型"}},
};

const char *const kStockTitles[] = {"编号", "类别", "名称", "规格", "入库单价", "库存量",
                                    "生产厂商", "最小库存量", "平均单价", "库存金额", "备注"};
// Both tables follow the operation types 1 to 6, the second with two titles per type.
// RefreshStatistics computes a column from the type, so the order must stay as it is.
const char *const kPeriodQuantityTitles[] = {"入库", "出库", "领用退库", "库损", "盘库", "退回厂商"};
const char *const kPeriodAmountTitles[] = {"入库数量", "入库金额", "出库数量", "出库金额", "领用退库数量", "领用退库金额",
                                           "库损数量", "库损金额", "盘库数量", "盘库金额", "退回厂商数量", "退回厂商金额"};

// Null for tab numbers that are no ledger list, such as the stock list and the two statistics;
// BuildHeader relies on this to go on to its later branches.
const MovementTab *FindMovementTab(int type)
{
    for (const MovementTab &tab : kMovementTabs) {
        if (tab.type == type)
            return &tab;
    }
    return nullptr;
}

// Type 1 counts its gift; the amount of an issue or a return is at the
// issue price.
double GroupQuantity(const StoreViewData::GroupSum &sum)
{
    return sum.type == 1 ? sum.quantity + sum.gift : sum.quantity;
}

// Types 2 and 3 take the amount at the issue price, all others amountIn.
double GroupAmount(const StoreViewData::GroupSum &sum)
{
    return sum.type == 2 || sum.type == 3 ? sum.amountOut : sum.amountIn;
}

// extraRows and extraCols count the cells joined beyond the cell itself: 0 and 1 make a heading
// two columns wide, 1 and 0 one that is two rows high.
void SetFixed(CGridCtrl *grid, int row, int col, const char *text, int extraRows = 0, int extraCols = 0)
{
    grid->SetItemText(row, col, QString::fromUtf8(text));
    grid->SetItemFormat(row, col, kCentred);
    if (extraRows || extraCols)
        grid->SetCellCombine(row, col, extraRows, extraCols);
}

} // namespace

// Empties the grid and lays out the columns and fixed rows of the current tab. The Refresh
// functions here append or fill rows below this header and write to fixed column numbers, so the
// header has to be built for the same tab and statistic mode before they run.
void CStoreForm::BuildHeader()
{
    ShowTabControls();
    m_grid->DeleteAllItems();
    if (m_tabType == kStockList) {
        const int columns = int(std::size(kStockTitles));
        m_grid->SetColumnCount(columns);
        m_grid->SetRowCount(1);
        m_grid->SetFixedRowCount(1);
        m_grid->SetFixedColumnCount(0);
        for (int col = 0; col < columns; ++col)
            SetFixed(m_grid, 0, col, kStockTitles[col]);
        m_grid->SetColumnWidth(0, 60);
        m_grid->SetColumnWidth(1, 110);
        m_grid->SetColumnWidth(2, 160);
        m_grid->SetColumnWidth(9, 70);
    } else if (const MovementTab *tab = FindMovementTab(m_tabType)) {
        const int columns = int(tab->titles.size());
        m_grid->SetColumnCount(columns);
        m_grid->SetRowCount(1);
        m_grid->SetFixedRowCount(1);
        m_grid->SetFixedColumnCount(0);
        for (int col = 0; col < columns; ++col)
            SetFixed(m_grid, 0, col, tab->titles[col]);
        m_grid->SetColumnWidth(0, 160);
        m_grid->SetColumnWidth(1, 110);
    } else if (m_tabType == kStatistics) {
        const bool amounts = m_statMode->currentIndex() != 0;
        // Six types from column 4 on: one column each ends at 9 and puts the closing stock in 10,
        // two columns each end at 15 and put it in 16. RefreshStatistics repeats this calculation,
        // and the two must agree.
        const int closing = amounts ? 16 : 10;
        m_grid->SetColumnCount(closing + 1);
        m_grid->SetRowCount(2);
        m_grid->SetFixedRowCount(2);
        m_grid->SetFixedColumnCount(3);
        SetFixed(m_grid, 0, 0, "品  名", 1);
        SetFixed(m_grid, 0, 1, "类  别", 1);
        SetFixed(m_grid, 0, 2, "规  格", 1);
        SetFixed(m_grid, 0, 3, "期初");
        // Spans every period column: with amounts, 16 - 1 - 4 = 11 extra cells join columns 4 to
        // 15.
        SetFixed(m_grid, 0, kStatFirst, amounts ? "本期数量、金额" : "本期数量", 0, closing - 1 - kStatFirst);
        SetFixed(m_grid, 0, closing, "期末");
        SetFixed(m_grid, 1, 3, "数量");
        for (int i = 0; i < closing - kStatFirst; ++i)
            SetFixed(m_grid, 1, kStatFirst + i, amounts ? kPeriodAmountTitles[i] : kPeriodQuantityTitles[i]);
        SetFixed(m_grid, 1, closing, "数量");
        if (amounts) {
            // AutoSize comes first because the widths after it are only lower limits, applied to
            // what it measured.
            m_grid->AutoSize();
            m_grid->SetColumnWidth(0, qMax(m_grid->GetColumnWidth(0), 120));
            for (int col : {3, closing})
                m_grid->SetColumnWidth(col, qMax(m_grid->GetColumnWidth(col), 70));
        }
    } else if (m_tabType == kRecipients) {
        m_grid->SetColumnCount(9);
        m_grid->SetRowCount(2);
        m_grid->SetFixedRowCount(2);
        m_grid->SetFixedColumnCount(3);
        SetFixed(m_grid, 0, 0, "品  名", 1);
        SetFixed(m_grid, 0, 1, "类  别", 1);
        SetFixed(m_grid, 0, 2, "规  格", 1);
        SetFixed(m_grid, 0, 3, "本期领用", 0, 1);
        SetFixed(m_grid, 0, 5, "本期退库", 0, 1);
        SetFixed(m_grid, 0, 7, "本期合计", 0, 1);
        for (int col = 3; col < 9; col += 2) {
            SetFixed(m_grid, 1, col, "数量");
            SetFixed(m_grid, 1, col + 1, "金额");
        }
        // Building this header again reloads the recipients and drops the current choice.
        FillRecipients();
    }
    m_grid->Refresh();
}

// Loads the recipients over the bus and lists them by name. m_recipient and the list entries point
// into m_recipientList, so the pointer is reset along with the list, and nothing may change
// m_recipientList while entries still refer to it.
void CStoreForm::FillRecipients()
{
    // Clearing the list and setting its current row would otherwise signal connected slots while
    // the list is being rebuilt.
    QSignalBlocker block(m_recipients);
    m_recipients->clear();
    m_recipientList.clear();
    m_recipient = nullptr;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_context.busSend, WORKER_SORT_STOCK_RECIPIENT, &m_recipientList);
    for (const WORKER_ITEM &worker : m_recipientList) {
        auto *entry = new QListWidgetItem(worker.name, m_recipients);
        // Stored as const void *, and OnRecipientChanged must read back exactly this type;
        // QVariant gives null for a pointer type it cannot convert.
        entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<const void *>(&worker)));
    }
    if (m_recipients->count())
        m_recipients->setCurrentRow(0);
    m_recipients->show();
}

void CStoreForm::OnRecipientChanged()
{
    const QListWidgetItem *entry = m_recipients->currentItem();
    const auto *chosen = entry ? static_cast<const WORKER_ITEM *>(entry->data(Qt::UserRole).value<const void *>()) : nullptr;
    // A signal that leaves the choice as it was causes no new ledger query. Without a current
    // entry chosen is null, and RefreshRecipient then lists nothing.
    if (chosen == m_recipient)
        return;
    m_recipient = chosen;
    Refresh();
}

// Fills both dates even when it returns false, so callers must heed the result before using them.
bool CStoreForm::ReadDates(QString &start, QString &end)
{
    start = m_start->date().toString(QStringLiteral("yyyyMMdd"));
    end = m_end->date().toString(QStringLiteral("yyyyMMdd"));
    // With yyyyMMdd the text order is the date order. Equal dates pass and give a period of one
    // day.
    if (start > end) {
        ShowMessageBox(QStringLiteral("开始日期不能晚于结束日期!"), windowTitle());
        return false;
    }
    return true;
}

// Looks each id up once and keeps the answer in m_workerNames, since the same operator recurs on
// many lines. An empty name is kept too and not asked for again.
QString CStoreForm::WorkerName(const QString &id)
{
    auto found = m_workerNames.constFind(id);
    if (found == m_workerNames.constEnd())
        found = m_workerNames.insert(id, GetWorkerName(m_context.busSend, id));
    return *found;
}

// Caches like WorkerName; name stays empty if the bus call does not fill it in, and that empty
// name is cached as well.
QString CStoreForm::ProviderName(const QString &id)
{
    auto found = m_providerNames.constFind(id);
    if (found == m_providerNames.constEnd()) {
        QString name;
        // Held in a variable so that the character pointer stays valid during the call.
        const QByteArray key = id.toUtf8();
        BusSend<PM_ORG_GET_NAME>(m_context.busSend, key.constData(), &name);
        found = m_providerNames.insert(id, name);
    }
    return *found;
}

// Appends the row at the end of the grid, its caption joined over columns 0 to 2, the name,
// category and size columns. Callers find the new row as GetRowCount() - 1.
void CStoreForm::AddTotalsRow(const QString &caption)
{
    const int row = m_grid->GetRowCount();
    m_grid->SetRowCount(row + 1);
    m_grid->SetItemText(row, 0, caption);
    m_grid->SetCellCombine(row, 0, 0, 2);
    m_grid->SetItemFormat(row, 0, kCentred);
}

// ---- movement lists ----

void CStoreForm::RefreshMovements(const QString &start, const QString &end)
{
    StoreViewData::CLedgerReader reader(m_context.busSend);
    if (!reader)
        return;
    const QList<StoreViewData::MovementLine> lines = reader.Movements(m_tabType, start, end, CurrentFilter());
    const bool priced = m_tabType != 5;
    const bool showPrices = priced && m_showMoney;
    // The header, one row per line and the totals row. Without any lines the totals row directly
    // follows the header and shows zero.
    m_grid->SetRowCount(int(lines.size()) + 2);
    double quantity = 0;
    double amount = 0;
    int row = 1;
    for (const StoreViewData::MovementLine &line : lines) {
        // The texts are gathered in title order and written by index, so every branch below has to
        // add exactly as many as its tab has titles.
        QStringList texts{line.name, CategoryNameOfItem(line.res), line.brand, line.size, line.unit, Quantity(line.quantity)};
        quantity += line.quantity;
        if (m_tabType == 5) {
            texts << line.date << WorkerName(line.operatorId)
                  << (line.type == 5 ? QStringLiteral("盘库") : QStringLiteral("拆零"));
        } else {
            // Issues and returns to stock are valued at the issue price, the other priced types at
            // the line's own price.
            const double price = m_tabType == 2 || m_tabType == 3 ? line.priceOut : line.price;
            if (showPrices) {
                texts << StoreFormat::FormatMoney(price) << StoreFormat::FormatMoney(price * line.quantity);
                amount += price * line.quantity;
            } else {
                // Two empty texts keep the date and all later columns in place when prices are
                // hidden.
                texts << QString() << QString();
            }
            texts << line.date << WorkerName(line.operatorId);
            if (m_tabType == 2 || m_tabType == 3)
                texts << WorkerName(line.receiverId);
            else if (m_tabType == 1 || m_tabType == 6)
                texts << ProviderName(line.provider);
            texts << line.note << line.batch << line.srcBatch << line.producer << line.regist << line.licence;
            // The gift has its own column and is not part of the quantity total of this list,
            // whereas the statistics count it in through GroupQuantity.
            if (m_tabType == 1)
                texts << Quantity(line.gift);
        }
        for (int col = 0; col < texts.size(); ++col)
            m_grid->SetItemText(row, col, texts[col]);
        ++row;
    }
    m_grid->SetItemText(row, 0, QStringLiteral("合计"));
    m_grid->SetItemText(row, 5, Quantity(quantity));
    // On the type 5 tab column 7 is the operator, so the amount may only be written where prices
    // are shown.
    if (showPrices)
        m_grid->SetItemText(row, 7, StoreFormat::FormatMoney(amount));

    QString filterName = QStringLiteral("所有");
    if (!m_quickIds.isEmpty())
        filterName = QStringLiteral("快捷搜索结果");
    else if (m_category)
        filterName = QStringLiteral("“%1”").arg(m_category->GetName());
    // One arg call with all four texts replaces the markers in a single pass, so a % in a category
    // name is not taken for a marker.
    m_status->setText(QStringLiteral("从%1到%2,%3的%4记录").arg(start, end, filterName, StoreFormat::StockOpName(m_tabType)));
}

// ---- statistics ----

// Rows are keyed by name and size: items alike in both share one row.
int CStoreForm::StatisticRow(QHash<QString, int> &rows, const StoreViewData::GroupSum &sum)
{
    // The null character keeps the parts apart: "AB" with "C" and "A" with "BC" remain different
    // keys. The fold in RefreshStatistics builds the same key and must change with it.
    const QString key = sum.name + QChar(0) + sum.size;
    const auto found = rows.constFind(key);
    if (found != rows.constEnd())
        return *found;
    const int row = m_grid->GetRowCount();
    m_grid->SetRowCount(row + 1);
    m_grid->SetItemText(row, 0, sum.name);
    m_grid->SetItemText(row, 1, CategoryNameOfItem(sum.res));
    m_grid->SetItemText(row, 2, sum.size);
    rows.insert(key, row);
    return row;
}

void CStoreForm::RefreshStatistics(const QString &start, const QString &end)
{
    // Quick search results take precedence over a category in the caption. It is set before the
    // ledger is opened and so appears even if the reader fails.
    if (!m_quickIds.isEmpty())
        m_status->setText(QStringLiteral("从%1到%2, 快捷搜索结果的库存统计").arg(start, end));
    else if (m_category)
        m_status->setText(QStringLiteral("从%1到%2, “%3”的库存统计").arg(start, end, m_category->GetName()));
    else
        m_status->setText(QStringLiteral("从%1到%2, 所有的库存统计").arg(start, end));
    StoreViewData::CLedgerReader reader(m_context.busSend);
    if (!reader)
        return;
    const StoreViewData::Filter filter = CurrentFilter();
    const bool amounts = m_statMode->currentIndex() != 0;
    const int closing = amounts ? 16 : 10;
    // Type 3 lands in column 6 without amounts, and in column 8 with its amount in 9 when they are
    // shown.
    auto quantityColumn = [amounts](int type) { return amounts ? 2 * type + 2 : type + 3; };

    QHash<QString, int> rows;
    // Indexed by grid column, so entries 0 to 3 stay unused.
    std::vector<double> periodSums(closing, 0.0);
    const StoreViewData::CLedgerReader::PeriodSums sums = reader.PeriodAndOpeningSums(start, end, filter);
    const QList<StoreViewData::GroupSum> &period = sums.period;
    for (const StoreViewData::GroupSum &sum : period) {
        // The row is made before the type check, so a group of another type still gets a row and
        // takes part in the opening and closing stock.
        const int row = StatisticRow(rows, sum);
        if (sum.type < 1 || sum.type > 6)
            continue;
        const int col = quantityColumn(sum.type);
        m_grid->SetItemText(row, col, Quantity(GroupQuantity(sum)));
        periodSums[col] += GroupQuantity(sum);
        if (amounts) {
            m_grid->SetItemText(row, col + 1, Money(GroupAmount(sum)));
            periodSums[col + 1] += GroupAmount(sum);
        }
    }

    // Opening and closing stock of the rows the period made.
    auto fold = [&](const QList<StoreViewData::GroupSum> &sums, int col) {
        // Several types can add to one row, so the signed quantities are summed first and each
        // cell is written once. An opening quantity of 20 with 5 coming in and 3 going out closes
        // at 22. Groups without a row from the period are passed over, and a row without matching
        // groups keeps an empty cell.
        QHash<int, double> stock;
        for (const StoreViewData::GroupSum &sum : sums) {
            const auto found = rows.constFind(sum.name + QChar(0) + sum.size);
            if (found != rows.constEnd())
                stock[*found] += StockCompute::StockSign(sum.type) * GroupQuantity(sum);
        }
        for (auto it = stock.constBegin(); it != stock.constEnd(); ++it)
            m_grid->SetItemText(it.key(), col, Quantity(it.value()));
    };
    // The closing stock is the opening one plus the period's lines.
    fold(sums.opening, 3);
    fold(sums.opening + period, closing);

    AddTotalsRow(QStringLiteral("本期合计"));
    const int periodRow = m_grid->GetRowCount() - 1;
    for (int col = kStatFirst; col < closing; ++col) {
        // With amounts shown, quantities and amounts alternate from column 4: offset 0 is a
        // quantity, offset 1 its amount.
        const bool amount = amounts && (col - kStatFirst) % 2 == 1;
        m_grid->SetItemText(periodRow, col, amount ? Money(periodSums[col]) : Quantity(periodSums[col]));
    }

    AddTotalsRow(QStringLiteral("总合计"));
    const int grandRow = m_grid->GetRowCount() - 1;
    // This query takes the filter but no dates, unlike the period row above it.
    for (const StoreViewData::GroupSum &sum : reader.LedgerTotals(filter)) {
        if (sum.type < 1 || sum.type > 6)
            continue;
        const int col = quantityColumn(sum.type);
        m_grid->SetItemText(grandRow, col, Quantity(GroupQuantity(sum)));
        if (amounts)
            m_grid->SetItemText(grandRow, col + 1, Money(GroupAmount(sum)));
    }
}

void CStoreForm::RefreshRecipient(const QString &start, const QString &end)
{
    if (!m_recipient)
        return;
    const QString &name = m_recipient->name;
    if (!m_quickIds.isEmpty())
        m_status->setText(QStringLiteral("从%1到%2,领用人“%3”关于快捷搜索结果的领用统计").arg(start, end, name));
    else if (m_category)
        m_status->setText(QStringLiteral("从%1到%2,领用人“%3”关于“%4”的领用统计").arg(start, end, name, m_category->GetName()));
    else
        m_status->setText(QStringLiteral("从%1到%2,领用人“%3”的所有领用统计").arg(start, end, name));
    StoreViewData::CLedgerReader reader(m_context.busSend);
    if (!reader)
        return;
    // The first row below the header; the closing loop starts here and runs through the totals
    // row.
    const int firstRow = m_grid->GetRowCount();
    QHash<QString, int> rows;
    // Per row: issued quantity and amount, returned quantity and amount.
    QHash<int, std::array<double, 4>> values;
    std::array<double, 4> totals{};
    for (const StoreViewData::GroupSum &sum : reader.RecipientSums(m_recipient->id, start, end, CurrentFilter())) {
        if (sum.type != 2 && sum.type != 3)
            continue;
        const int row = StatisticRow(rows, sum);
        // Issues fill slots 0 and 1, shown in columns 3 and 4; returns fill slots 2 and 3, shown
        // in columns 5 and 6.
        const int slot = sum.type == 2 ? 0 : 2;
        values[row][slot] = sum.quantity;
        values[row][slot + 1] = sum.amountOut;
        totals[slot] += sum.quantity;
        totals[slot + 1] += sum.amountOut;
        m_grid->SetItemText(row, 3 + slot, Quantity(sum.quantity));
        m_grid->SetItemText(row, 4 + slot, Money(sum.amountOut));
    }
    AddTotalsRow(QStringLiteral("合计"));
    const int totalRow = m_grid->GetRowCount() - 1;
    // Stored like an item's row so that the loop below also works out the net figures of the
    // totals row.
    values[totalRow] = totals;
    for (int slot = 0; slot < 4; slot += 2) {
        m_grid->SetItemText(totalRow, 3 + slot, Quantity(totals[slot]));
        m_grid->SetItemText(totalRow, 4 + slot, Money(totals[slot + 1]));
    }
    // Net is issued less returned: 10 taken and 3 brought back show 7. A side without a group
    // counts as zero, so a row with only 2 returned shows -2.
    for (int row = firstRow; row <= totalRow; ++row) {
        const std::array<double, 4> &v = values[row];
        m_grid->SetItemText(row, 7, Quantity(v[0] - v[2]));
        m_grid->SetItemText(row, 8, Money(v[1] - v[3]));
    }
}
