// Grid manager: sheet functions over the grid's cells.
#include "gridmgr.h"

#include "gridcellname.h"
#include "gridcellstat.h"
#include "gridctrl.h"
#include "gridexcel.h"
#include "gridformatfile.h"
#include "gridformula.h"
#include "messagebox.h"
#include "savefiledialog.h"
#include "trace.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace {

// One chooser is shared by all managers. As a function-local static it is built on first use, and
// an empty function means that the save dialog is used.
std::function<QString()> &FileChooser()
{
    static std::function<QString()> chooser;
    return chooser;
}

} // namespace

// The style is stored even without a grid, but only this call passes it on. Attach the grid first,
// since SetGridCtrl does not apply a style stored earlier.
void CGridMgr::SetGridStyle(int style)
{
    m_style = style;
    if (m_grid)
        m_grid->SetBorderDragEverywhere(style == 1);
}

void CGridMgr::SetExportFileChooser(std::function<QString()> chooser)
{
    FileChooser() = std::move(chooser);
}

QString CGridMgr::ChooseExportFile(QWidget *parent, const QString &title, const QString &filter)
{
    return FileChooser() ? FileChooser()() : SaveFileDialog::Ask(parent, title, filter, QStringLiteral("xlsx"));
}

bool CGridMgr::ExportToExcel(const QString &path)
{
    if (!m_grid)
        return false;
    QString file = path;
    if (file.isEmpty()) {
        file = ChooseExportFile(m_grid, QStringLiteral("导出到Excel"), QStringLiteral("Excel (*.xlsx)"));
        // A cancelled choice ends here with false and no warning, as nothing went wrong.
        if (file.isEmpty())
            return false;
    }
    // Filled by WriteGridXlsx when it has its own reason to refuse; left empty, the warning names
    // the file that could not be written.
    QString tooBig;
    if (WriteGridXlsx(*m_grid, file, &tooBig))
        return true;
    ShowWarning(tooBig.isEmpty() ? QStringLiteral("无法写入文件：%1").arg(file) : tooBig, QStringLiteral("导出到Excel"));
    return false;
}

void CGridMgr::UpdateRowIndex()
{
    // Without a fixed column, column 0 holds ordinary cells, which the numbers would overwrite.
    if (!m_grid || m_grid->GetFixedColumnCount() == 0)
        return;
    // The number is the grid's own row index, fixed rows counted: with two fixed rows the first
    // one written is 2. That keeps it equal to the row part of the cell names.
    for (int r = m_grid->GetFixedRowCount(); r < m_grid->GetRowCount(); ++r)
        m_grid->SetItemText(r, 0, QString::number(r));
}

void CGridMgr::SetAllCellName()
{
    if (!m_grid)
        return;
    // Starts at 1 because letters count from column 1 and column 0 is left for row numbers: column
    // 5, row 3 becomes "E3".
    for (int c = 1; c < m_grid->GetColumnCount(); ++c) {
        const QString letters = GridCellName::ColumnLetters(c);
        for (int r = 0; r < m_grid->GetRowCount(); ++r)
            m_grid->SetCellName(r, c, letters + QString::number(r));
    }
}

bool CGridMgr::SetCellFormula2(int row, int col, const QString &formula)
{
    if (!m_grid)
        return false;
    // An existing formula cell is reused. Any other kind is replaced, and a position outside the
    // grid gives nullptr and so false.
    auto *cell = m_grid->GetCellAs<CGridCellStat>(row, col);
    if (!cell)
        cell = m_grid->SetCellType<CGridCellStat>(row, col);
    if (!cell)
        return false;
    cell->SetFormula(formula);
    return true;
}

bool CGridMgr::SetCellFormula2(const QString &cellName, const QString &formula)
{
    const CCellID at = GridCellName::Locate(cellName);
    return SetCellFormula2(at.row, at.col, formula);
}

QString CGridMgr::GetCellFormula(int row, int col) const
{
    const auto *cell = m_grid ? m_grid->GetCellAs<CGridCellStat>(row, col) : nullptr;
    return cell ? cell->GetFormula() : QString();
}

QString CGridMgr::GetCellFormula(const QString &cellName) const
{
    const CCellID at = GridCellName::Locate(cellName);
    return GetCellFormula(at.row, at.col);
}

bool CGridMgr::DeleteFormula(int row, int col)
{
    auto *cell = m_grid ? m_grid->GetCellAs<CGridCellStat>(row, col) : nullptr;
    if (!cell)
        return false;
    cell->SetFormula(QString());
    return true;
}

bool CGridMgr::DeleteFormula(const QString &cellName)
{
    const CCellID at = GridCellName::Locate(cellName);
    return DeleteFormula(at.row, at.col);
}

namespace {

// Values of the cells during one calculation: formula cells are computed
// once, on first use; a formula met again while it is being computed is a
// circular reference.
class Calculation
{
public:
    explicit Calculation(CGridCtrl &grid) : m_grid(grid) {}

    // Returns a plain cell's leading number, or a formula's result by recursing through the cells
    // it refers to. Nothing is returned outside the grid, on a cycle, or when the formula fails.
    std::optional<double> Value(int row, int col)
    {
        if (row < 0 || col < 0 || row >= m_grid.GetRowCount() || col >= m_grid.GetColumnCount())
            return std::nullopt;
        auto *stat = m_grid.GetCellAs<CGridCellStat>(row, col);
        if (!stat || stat->GetFormula().isEmpty())
            return GridCellName::LeadingNumber(m_grid.GetItemText(row, col));
        // Row in the upper 32 bits, column in the lower, so no two cells share a key. The range
        // check above has already ruled out negative indices.
        const qint64 key = (qint64(row) << 32) | quint32(col);
        // Failures are kept too, as an empty optional, so a broken formula used by many cells is
        // evaluated and traced once.
        const auto known = m_done.constFind(key);
        if (known != m_done.cend())
            return known.value();
        if (m_busy.contains(key)) {
            m_circular = true;
            return std::nullopt;
        }
        // A chain of formulas deeper than this fails instead of exhausting
        // the stack; sheets computed row by row never come near it.
        if (m_busy.size() >= kMostDepth) {
            m_tooDeep = true;
            return std::nullopt;
        }
        m_busy.insert(key);
        const GridFormula::Result result = GridFormula::Evaluate(
            stat->GetFormula(), [this](int r, int c) { return Value(r, c); });
        m_busy.remove(key);
        std::optional<double> value;
        if (result.ok) {
            value = result.value;
            // Without the cut-off, -0.003 would print as "-0.00". Just the text is rounded: a
            // result of 1/3 shows "0.33", while formulas using it get the full value.
            stat->SetResult(QString::asprintf("%.2f", qAbs(result.value) < 0.005 ? 0.0 : result.value));
        } else {
            QString reason = result.error;
            if (m_circular)
                reason = QStringLiteral("circular reference");
            else if (m_tooDeep)
                reason = QStringLiteral("formulas chained too deeply");
            Trace("TOLV:GRID formula %s=%s failed: %s TOLV.Error",
                  qPrintable(GridCellName::Make(row, col)), qPrintable(stat->GetFormula()),
                  qPrintable(reason));
            // Clears the result of an earlier calculation, which would otherwise pass for a
            // current one.
            stat->SetResult(QString());
        }
        m_done.insert(key, value);
        return value;
    }

    // Both flags affect just the traced reason, never a value. Clearing them before each top-level
    // cell stops one chain's cycle being reported for the next failure.
    void ResetCircular()
    {
        m_circular = false;
        m_tooDeep = false;
    }

private:
    static constexpr qsizetype kMostDepth = 1000;

    CGridCtrl &m_grid;
    QHash<qint64, std::optional<double>> m_done;
    QSet<qint64> m_busy;
    bool m_circular = false;
    bool m_tooDeep = false;
};

} // namespace

void CGridMgr::CalAllMath()
{
    if (!m_grid)
        return;
    // One object serves the whole sweep, so a formula already computed for another cell is not
    // evaluated again.
    Calculation calculation(*m_grid);
    for (int r = 0; r < m_grid->GetRowCount(); ++r) {
        for (int c = 0; c < m_grid->GetColumnCount(); ++c) {
            if (m_grid->GetCellType(r, c) != QLatin1String("CGridCellStat"))
                continue;
            calculation.ResetCircular();
            calculation.Value(r, c);
        }
    }
    m_grid->Refresh();
}

int CGridMgr::AddRow(int before)
{
    if (!m_grid)
        return -1;
    const int row = m_grid->InsertRow(QString(), before);
    if (row < 0)
        return -1;
    // Done before the early return below, so the regions always follow the rows. For a region
    // 3..5, inserting at 3 moves it to 4..6, inserting at 4 stretches it to 3..6, and inserting at
    // 6 leaves it alone.
    for (GridRegion &region : m_regions) {
        if (region.first >= row)
            ++region.first;
        if (region.last >= row)
            ++region.last;
    }
    const int fixed = m_grid->GetFixedRowCount();
    // The row pushed down is the model; after appending there is none, so the row above serves.
    int source = row + 1 < m_grid->GetRowCount() ? row + 1 : row - 1;
    // A header row is no model for a data row, so the new row then keeps its plain cells.
    if (source < fixed || source < 0)
        return row;
    for (int c = 0; c < m_grid->GetColumnCount(); ++c) {
        if (const CGridCell *look = m_grid->GetCell(source, c))
            m_grid->PutCell(row, c, look->CloneLook());
    }
    // Compared in pixels, as drawn, but set in the grid's current units, which GetRowHeight also
    // returns.
    if (m_grid->RowPixels(source) != m_grid->RowPixels(row))
        m_grid->SetRowHeight(row, m_grid->GetRowHeight(source));
    return row;
}

bool CGridMgr::DeleteRow(int row)
{
    if (!m_grid || !m_grid->DeleteRow(row))
        return false;
    // Runs after the grid has accepted the deletion. For a region 3..5, deleting row 3 gives 3..4
    // and deleting row 1 gives 2..4.
    for (GridRegion &region : m_regions) {
        if (region.first > row)
            --region.first;
        if (region.last >= row)
            --region.last;
    }
    // A region that lost its last row has last one below first, such as 3..2, and is dropped.
    std::erase_if(m_regions, [](const GridRegion &r) { return r.last < r.first; });
    return true;
}

// Any flag other than 1 counts as printing. The regions travel with the grid because their row
// numbers refer to its rows.
bool CGridMgr::ParaseXMLTplFile(const QString &styleFile, int flag)
{
    return m_grid && GridFormatFile::ReadLayout(*m_grid, m_regions, styleFile, flag == 1);
}

bool CGridMgr::ParaseXMLFile(const QString &controlFile, const QString &dataFile, const QString &formatId,
                             int flag)
{
    return m_grid
           && GridFormatFile::FillLayout(*m_grid, m_regions, controlFile, dataFile, formatId, flag == 1,
                                         m_dataLineValid);
}

bool CGridMgr::OutXMLModeFile(const QString &styleFile)
{
    return m_grid && GridFormatFile::WriteLayout(*m_grid, m_regions, styleFile);
}
