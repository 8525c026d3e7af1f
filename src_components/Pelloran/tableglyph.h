// TableGlyph: a grid of rows and columns. Heights and widths are comma
// lists; a missing or 0 entry shares what is left equally, and the last
// row and column always end at the table's edge. Other glyphs are placed
// into its cells with "table-in" (GetCellRect).
#pragma once

#include "glyph.h"

class TableGlyph : public Glyph
{
public:
    TableGlyph();
    TableGlyph(const TableGlyph &) = default;
    TableGlyph &operator=(const TableGlyph &) = default;
    void Draw(QPainter *painter) override;
    ~TableGlyph() override;

    void SetRowCount(int n) { m_rowCount = n; }
    void SetColCount(int n) { m_colCount = n; }
    int GetRowCount() const { return m_rowCount; }
    int GetColCount() const { return m_colCount; }
    void SetRowHeight(const QString &list) { m_rowHeights = list; }
    void SetColWidth(const QString &list) { m_colWidths = list; }
    QString GetRowHeight() const { return m_rowHeights; }
    QString GetColWidth() const { return m_colWidths; }
    // The n-th number of the list (from 1), 0 when there is none.
    int GetRowHeight(int n) const;
    int GetColWidth(int n) const;
    // Cell (row, col) from 1; returns false (r untouched) outside the table.
    bool GetCellRect(int row, int col, CRect &r) const;

private:
    int m_rowCount = 0;
    int m_colCount = 0;
    QString m_rowHeights;
    QString m_colWidths;
};
