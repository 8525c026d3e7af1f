// The grid's storage: rows of cells (created only when a cell is written),
// row heights and column widths, and the fixed counts. Views read it through
// the item-model interface; the grid changes it directly and repaints.
#pragma once

#include "gridcell.h"
#include "gridrowlook.h"

#include <QByteArray>

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class CGridCtrl;

// A packed row keeps its texts and names in one buffer with a shared look;
// a cell object is made from them when the cell is first touched, and from
// then on the cell holds the content.
struct GridRow {
    std::vector<std::unique_ptr<CGridCell>> cells;
    QByteArray packed;
    std::shared_ptr<const CGridRowLook> look;
    int height = -1; // pixels; -1 is the default height
    mutable int index = 0;
};

class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(CGridCtrl *grid);
    ~GridModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    CGridCtrl *grid() const { return m_grid; }
    int rows() const { return static_cast<int>(m_rows.size()); }
    int cols() const { return m_cols; }
    bool valid(int row, int col) const { return row >= 0 && col >= 0 && row < rows() && col < m_cols; }
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedRows(int count) { m_fixedRows = count; }
    void setFixedCols(int count) { m_fixedCols = count; }
    bool isFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }

    // nullptr when the cell was never written (it is then an empty plain cell);
    // a packed row's cell is made here.
    CGridCell *cell(int row, int col) const;
    // The cell's text without making a packed row's cell.
    QString text(int row, int col) const;
    // The row's cells replaced by packed texts and names with a shared look;
    // a row too large to pack gets its cells at once.
    void setPackedRow(int row, const QStringList &texts, const QStringList &names,
                      const std::shared_ptr<const CGridRowLook> &look);
    CGridCell *ensureCell(int row, int col);
    const CGridCell &cellOrEmpty(int row, int col) const;
    // Puts a new cell object in place, keeping the content of the old one.
    CGridCell *replaceCell(int row, int col, std::unique_ptr<CGridCell> cell);
    // Drops the cell object: the cell becomes an empty plain cell.
    void resetCell(int row, int col);

    void setRowCount(int count);
    void setColumnCount(int count);
    void addRows(int pos, int count);
    void dropRows(int pos, int count);
    void addColumn(int pos);
    void dropColumn(int pos);

    int rowHeight(int row) const { return m_rows[static_cast<size_t>(row)]->height; }
    void setRowHeight(int row, int height) { m_rows[static_cast<size_t>(row)]->height = height; }
    int colWidth(int col) const { return m_colWidths[static_cast<size_t>(col)]; }
    void setColWidth(int col, int width) { m_colWidths[static_cast<size_t>(col)] = width; }

    // Merged blocks; they follow row and column inserts and deletes.
    const std::vector<CCellRange> &spans() const { return m_spans; }
    void addSpan(const CCellRange &span);
    bool removeSpanAt(int row, int col);
    CCellRange spanAt(int row, int col) const;
    void clearSpans() { m_spans.clear(); }

    // Orders the rows from first on by the texts of col; cells move with their rows.
    void sortRows(int col, bool ascending, int first);

    int rowIndex(const GridRow *row) const;
    bool cellSelected(const CGridCell *cell) const;
    bool cellFocused(const CGridCell *cell) const;
    bool cellFixed(const CGridCell *cell) const;
    void cellChanged() const;

private:
    void adopt(CGridCell *cell, const GridRow *row, int col);
    CGridCell *unpackCell(GridRow &row, int col);
    // A cell of the row's look with text and name; nullptr when it would be an empty plain cell.
    CGridCell *placeCell(GridRow &row, int col, const QString &text, const QString &name);
    // Every cell of a packed row made, the packed texts dropped.
    void unpackRow(GridRow &row);
    void unpackAll();
    QString shownText(GridRow &row, int col);
    void renumber() const;
    void shiftSpans(bool rows, int pos, int delta);

    CGridCtrl *m_grid;
    std::vector<std::unique_ptr<GridRow>> m_rows;
    std::vector<int> m_colWidths;
    std::vector<CCellRange> m_spans;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    mutable bool m_indexDirty = false;
};
