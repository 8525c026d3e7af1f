// TableGlyph: grid lines and cell geometry.
#include "tableglyph.h"

#include "glyphattr.h"
#include "src/drawhelpers.h"

using namespace pelloran;

// Divides a rectangle into rows and columns, for drawing grid lines and for telling other glyphs
// where a cell lies. Both uses read sizes from the same comma lists and share out the remaining
// space by the same formula, so lines and cell edges agree only while the two calculations stay
// alike.
TableGlyph::TableGlyph() { m_className = "tableglyph"; }
TableGlyph::~TableGlyph() = default;

// The result 0 covers an index below 1, an empty list and an index past its end; callers take it
// as "share the rest".
static int NthNumber(const QString &list, int n)
{
    if (n < 1 || list.isEmpty())
        return 0;
    const QStringList parts = list.split(u',');
    return n <= parts.size() ? LayoutInt(parts[n - 1].toUtf8().constData()) : 0;
}

int TableGlyph::GetRowHeight(int n) const { return NthNumber(m_rowHeights, n); }
int TableGlyph::GetColWidth(int n) const { return NthNumber(m_colWidths, n); }

// Edges of band i (from 1) of count bands between lo and hi, each taking its
// size or an equal share of what is left; the last ends at hi.
static void Band(int lo, int hi, int count, int i, const TableGlyph *t, bool rows, int &from, int &to)
{
    int pos = lo;
    for (int k = 1; k <= count; ++k) {
        const int start = pos;
        int size = rows ? t->GetRowHeight(k) : t->GetColWidth(k);
        // Heights "20" for 3 rows in 0 to 100: row 1 ends at 20, row 2 takes (100 - 20) / 2 = 40
        // and ends at 60, row 3 ends at 100. Fixed sizes further on are not looked at, so
        // "20,0,30" gives the same edges.
        if (size == 0)
            size = (hi - pos) / (count - k + 1);
        pos += size;
        if (k == i) {
            from = start;
            to = k == count ? hi : pos;
            return;
        }
    }
}

bool TableGlyph::GetCellRect(int row, int col, CRect &r) const
{
    if (row < 1 || row > m_rowCount || col < 1 || col > m_colCount)
        return false;
    Band(m_rect.top, m_rect.bottom, m_rowCount, row, this, true, r.top, r.bottom);
    Band(m_rect.left, m_rect.right, m_colCount, col, this, false, r.left, r.right);
    return true;
}

void TableGlyph::Draw(QPainter *p)
{
    Glyph::Draw(p);
    // Without any of the four side bits the inner lines are left out as well.
    if (!(m_borderFlag & 15))
        return;
    p->save();
    p->setPen(SolidPen(m_borderWidth, ToQColor(m_frontColor)));
    int y = m_rect.top;
    for (int i = 1; i <= m_rowCount - 1; ++i) {
        const int h = GetRowHeight(i);
        // The divisor counts this row and those after it, as in Band.
        y += h ? h : (m_rect.bottom - y) / (m_rowCount - i + 1);
        LineTo(p, m_rect.left, y, m_rect.right, y);
    }
    int x = m_rect.left;
    for (int j = 1; j <= m_colCount - 1; ++j) {
        const int w = GetColWidth(j);
        x += w ? w : (m_rect.right - x) / (m_colCount - j + 1);
        LineTo(p, x, m_rect.top, x, m_rect.bottom);
    }
    p->restore();
}
