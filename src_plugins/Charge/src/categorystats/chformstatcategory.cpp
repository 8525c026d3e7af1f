/*
 * Sums receipts per branch, doctor and category over the branches chosen. Rows and columns grow
 * out of the queried entries: known categories get their columns first, then each entry finds or
 * creates its row and column, and a change of branch closes the block with a subtotal row.
 * WriteSums runs once everything is placed, because it needs the final set of columns and uses the
 * mark on subtotal rows to tell them from doctor rows. Staff are always rows here, so the grid is
 * addressed by row and column directly.
 */
#include "chformstatcategory.h"

#include "chargemodule.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"

#include <QComboBox>
#include <QHash>
#include <QPair>
#include <QPushButton>

namespace {

// Columns 0 to 2 hold the branch, the doctor and the total; every sum over categories starts here.
constexpr int kBranchFirstCategory = 3;
// Kept as item data in column 0 of a subtotal row; WriteSums relies on it, not on the caption.
constexpr intptr_t kBranchSubtotalRow = 1;
const QColor kBranchSubtotalColour(254, 250, 201);
const QColor kBranchTotalsColour(253, 245, 151);

} // namespace

CHFormStatCategory::CHFormStatCategory(QWidget *parent)
    : CCategoryStatView(QStringLiteral("大类统计"), parent)
{
    AddCommonFilters(true);
    auto *branches = new QComboBox(this);
    AddControl(2041, branches);
    StatisticScope::FillBranchList(m_busSend, branches);
    connect(AddButton(1144, QStringLiteral("统计")), &QPushButton::clicked, this, &CHFormStatCategory::OnStatistics);
    AddOutputButtons(QStringLiteral("导出EXCEL"));
    EndFilterRow();
    m_grid->SetFixedColumnCount(2);
    ResetGrid();
}

// Cutting back to three columns removes the category columns of the last run, which may have
// belonged to the other family.
void CHFormStatCategory::ResetGrid()
{
    m_grid->DeleteNonFixedRows();
    m_grid->SetColumnCount(kBranchFirstCategory);
    m_grid->SetRowCount(1);
    const QString headers[] = {QStringLiteral("域"), QStringLiteral("医生"), QStringLiteral("合计")};
    for (int col = 0; col < kBranchFirstCategory; ++col) {
        m_grid->SetItemText(0, col, headers[col]);
        m_grid->SetItemFormat(0, col, ListGrid::kHeaderFormat);
    }
}

QString CHFormStatCategory::BranchName(const QString &branch) const
{
    QString name;
    // Owns the bytes that constData points to, so it has to outlive the call.
    const QByteArray id = branch.toUtf8();
    BusSend<PM_ORG_GET_NAME>(m_busSend, id.constData(), &name);
    return name;
}

int CHFormStatCategory::AddCategoryColumn(const QString &caption, const QString &key)
{
    const int col = m_grid->InsertColumn(caption, ListGrid::kHeaderFormat);
    m_grid->SetCellName(0, col, key);
    return col;
}

void CHFormStatCategory::AddCategoryColumns(bool finance)
{
    for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
        // The key has to equal what an entry carries as its category: the name for finance, the id
        // for charge categories.
        if (category->GetParent().isEmpty() && (category->GetType() == -1) == finance)
            AddCategoryColumn(category->GetName(), finance ? category->GetName() : category->GetId());
    }
    AddCategoryColumn(QStringLiteral("药品"), QStringLiteral("0"));
    AddCategoryColumn(QStringLiteral("其它"), QStringLiteral("1"));
}

void CHFormStatCategory::OnStatistics()
{
    CategoryStatQueries::Request request;
    if (!ReadRequest(request))
        return;
    const StatisticScope::BranchChoice choice =
        StatisticScope::Chosen(m_busSend, true, static_cast<QComboBox *>(Control(2041)));
    request.condition = StatisticScope::BranchCondition(choice, QStringLiteral("receipt.section"));
    QList<CategoryStatQueries::Entry> entries;
    {
        CRecordsetLease rs(m_busSend);
        // Leaves before the reset, so the last result stays when there is no connection.
        if (!rs)
            return;
        entries = CategoryStatQueries::ByBranch(rs.Get(), request);
    }
    ResetGrid();
    AddCategoryColumns(request.finance);
    PlaceEntries(entries, request.finance);
    WriteSums();
    m_grid->AutoSize();
    m_grid->Refresh();
}

// The text shows the branch name, while the cell name keeps the id.
int CHFormStatCategory::AddBranchRow(const QString &branch)
{
    const int row = m_grid->InsertRow(BranchName(branch));
    m_grid->SetCellName(row, 0, branch);
    return row;
}

void CHFormStatCategory::AddSubtotalRow(const QString &branch)
{
    const int row = AddBranchRow(branch);
    m_grid->SetItemText(row, 1, QStringLiteral("小计"));
    m_grid->SetItemData(row, 0, kBranchSubtotalRow);
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemBkColour(row, col, kBranchSubtotalColour);
}

// The entries come in branch order: one block of doctor rows per branch,
// closed by its subtotal row. Rows and columns are only ever appended, so
// each is looked up by its key instead of walking the grid per entry.
void CHFormStatCategory::PlaceEntries(const QList<CategoryStatQueries::Entry> &entries, bool finance)
{
    // Keyed by branch and staff together, so a doctor with receipts in two branches gets a row in
    // each block.
    QHash<QPair<QString, QString>, int> dataRows;
    QHash<QString, int> categoryCols;
    // Goes from right to left because insert replaces an earlier value: when two columns share a
    // key, the leftmost one receives the figures.
    for (int c = m_grid->GetColumnCount() - 1; c >= kBranchFirstCategory; --c)
        categoryCols.insert(m_grid->GetCellName(0, c), c);
    QString lastBranch;
    bool any = false;
    for (const CategoryStatQueries::Entry &entry : entries) {
        // The flag keeps the first entry from closing a block that does not exist, whatever its
        // branch id is.
        if (any && entry.branch != lastBranch)
            AddSubtotalRow(lastBranch);
        lastBranch = entry.branch;
        any = true;
        const QPair<QString, QString> key {entry.branch, entry.staff};
        int row = dataRows.value(key, -1);
        if (row < 0) {
            row = AddBranchRow(entry.branch);
            m_grid->SetItemText(row, 1, GetWorkerName(m_busSend, entry.staff));
            m_grid->SetCellName(row, 1, entry.staff);
            dataRows.insert(key, row);
        }
        int col = categoryCols.value(entry.category, -1);
        // A category without a column gets one at the right end. Rows placed earlier stay blank
        // there, which CellNumber reads as 0. A charge id unknown to the cache gets an empty
        // caption but still its own key.
        if (col < 0) {
            CCategoryRecord *category = finance ? nullptr : m_module.Cache().FindCategory(entry.category);
            col = AddCategoryColumn(finance ? entry.category : category ? category->GetName() : QString(),
                                    entry.category);
            categoryCols.insert(entry.category, col);
        }
        m_grid->SetItemText(row, col, Format(CellNumber(m_grid, row, col) + entry.sum));
    }
    // The last block has no following entry to close it. Without entries lastBranch is still empty
    // and no subtotal is added.
    if (!lastBranch.isEmpty())
        AddSubtotalRow(lastBranch);
}

// Fills the subtotals, then the totals row, then the total column, each step building on cells
// already written. Doctors with 100 and 50 in one branch and 20 in the next give subtotals of 150
// and 20 and a total of 170.
void CHFormStatCategory::WriteSums()
{
    const int columns = m_grid->GetColumnCount();
    for (int col = kBranchFirstCategory; col < columns; ++col) {
        double running = 0;
        for (int row = 1; row < m_grid->GetRowCount(); ++row) {
            if (m_grid->GetItemData(row, 0) != kBranchSubtotalRow) {
                running += CellNumber(m_grid, row, col);
                continue;
            }
            m_grid->SetItemText(row, col, Format(running));
            // Starts the next branch's block from zero.
            running = 0;
        }
    }
    const int totals = m_grid->InsertRow(QString());
    m_grid->SetItemText(totals, 1, QStringLiteral("合计"));
    for (int col = 0; col < columns; ++col)
        m_grid->SetItemBkColour(totals, col, kBranchTotalsColour);
    for (int col = kBranchFirstCategory; col < columns; ++col) {
        double sum = 0;
        // Leaves out subtotal rows, which would double the result: 340 instead of 170 in the
        // example above.
        for (int row = 1; row < totals; ++row)
            if (m_grid->GetItemData(row, 0) != kBranchSubtotalRow)
                sum += CellNumber(m_grid, row, col);
        m_grid->SetItemText(totals, col, Format(sum));
    }
    // Covers doctor, subtotal and totals rows alike, so it must follow both steps above. It adds
    // from the first category column on and so never counts column 2 itself.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        double sum = 0;
        for (int col = kBranchFirstCategory; col < columns; ++col)
            sum += CellNumber(m_grid, row, col);
        m_grid->SetItemText(row, 2, Format(sum));
    }
}
