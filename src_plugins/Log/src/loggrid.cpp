/*
 * Sets up a grid for log entries, fills it row by row and opens the full note on a double click.
 * Create has to come first, because the other methods use the grid pointer unchecked.
 */
#include "loggrid.h"

#include "dlglogmx.h"

#include "gridctrl.h"
#include "listgrid.h"

namespace {

constexpr int kRowHeight = 21;
const QColor kDeletedColour(255, 192, 162);
const char kDeleted[] = "删除";

const ListGridColumn kColumns[] = {
    {"时间", 140}, {"操作人", 60}, {"动作", 70}, {"目标", 80}, {"记录", 380}, {"标识", 60},
};

// Shows the full description of the double-clicked entry.
void ShowEntry(CGridCtrl *grid, const NM_GRIDVIEW &nm)
{
    // Header rows lie below the fixed row count and open nothing.
    if (nm.code != NM_DBLCLK || nm.iRow < grid->GetFixedRowCount())
        return;
    CDlgLogMx entry(grid->GetItemText(nm.iRow, CLogGrid::kNoteColumn), grid->window());
    entry.exec();
}

} // namespace

CGridCtrl *CLogGrid::Create(QWidget *parent)
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 100, 100), parent, kGridId);
    ListGrid::Setup(m_grid, &m_mgr, kColumns);
    m_grid->SetDefCellHeight(kRowHeight);
    CGridCtrl *grid = m_grid;
    // The lambda holds the grid pointer rather than this, and the connection ends with the grid.
    QObject::connect(grid, &CGridCtrl::notify, grid, [grid](const NM_GRIDVIEW &nm) { ShowEntry(grid, nm); });
    return m_grid;
}


void CLogGrid::Show(const QList<LogRow> &rows)
{
    if (rows.isEmpty()) {
        Empty();
        return;
    }
    // Rows of an earlier list would keep their tint.
    m_grid->DeleteNonFixedRows();
    // One row more for the header: three entries make four rows, with entry 0 in row 1.
    m_grid->SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i)
        SetRow(i + 1, rows[i]);
    m_grid->Refresh();
}

void CLogGrid::SetRow(int row, const LogRow &entry)
{
    // Same order as kColumns; the note must stay at index 4, where ShowEntry reads it through
    // kNoteColumn.
    const QString texts[] = {entry.date, entry.client, entry.oper, entry.obj, entry.note, entry.token};
    for (int col = 0; col < static_cast<int>(std::size(texts)); ++col)
        m_grid->SetItemText(row, col, texts[col]);
    if (entry.oper == QString::fromUtf8(kDeleted))
        for (int col = 0; col < m_grid->GetColumnCount(); ++col)
            m_grid->SetItemBkColour(row, col, kDeletedColour);
}

void CLogGrid::Empty()
{
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
}
