// Small value types and constants of the grid: cell positions and ranges,
// the item record of SetItem/GetItem, state bits, text-format flags and the
// codes of the notices the grid sends to its parent.
#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <cstdint>

// Text drawing flags, as the callers pass them to SetItemFormat.
namespace GridFormat {
constexpr unsigned Left = 0x0000;
constexpr unsigned Center = 0x0001;
constexpr unsigned Right = 0x0002;
constexpr unsigned VCenter = 0x0004;
constexpr unsigned Bottom = 0x0008;
constexpr unsigned WordBreak = 0x0010;
constexpr unsigned SingleLine = 0x0020;
constexpr unsigned NoPrefix = 0x0800;
constexpr unsigned EndEllipsis = 0x8000;
constexpr unsigned Default = Left | VCenter | SingleLine | NoPrefix | EndEllipsis;
constexpr unsigned FixedDefault = Center | VCenter | SingleLine | NoPrefix | EndEllipsis;
} // namespace GridFormat

// Sides of a cell that carry a line (CGridCell::SetBorders).
namespace GridBorder {
constexpr unsigned Left = 1;
constexpr unsigned Top = 2;
constexpr unsigned Right = 4;
constexpr unsigned Bottom = 8;
constexpr unsigned All = Left | Top | Right | Bottom;
} // namespace GridBorder

// Cell state bits. Selected and focused are answered live; read-only is kept.
constexpr unsigned GVIS_FOCUSED = 0x0001;
constexpr unsigned GVIS_SELECTED = 0x0002;
constexpr unsigned GVIS_DROPHILITED = 0x0004;
constexpr unsigned GVIS_READONLY = 0x0008;
constexpr unsigned GVIS_FIXED = 0x0010;
constexpr unsigned GVIS_FIXEDROW = 0x0020;
constexpr unsigned GVIS_FIXEDCOL = 0x0040;
constexpr unsigned GVIS_MODIFIED = 0x0080;

// Which fields of a GV_ITEM SetItem and GetItem handle.
constexpr unsigned GVIF_TEXT = 0x0001;
constexpr unsigned GVIF_IMAGE = 0x0002;
constexpr unsigned GVIF_PARAM = 0x0004;
constexpr unsigned GVIF_STATE = 0x0008;
constexpr unsigned GVIF_BKCLR = 0x0010;
constexpr unsigned GVIF_FGCLR = 0x0020;
constexpr unsigned GVIF_FORMAT = 0x0040;
constexpr unsigned GVIF_FONT = 0x0080;

// Grid lines.
constexpr int GVL_NONE = 0;
constexpr int GVL_HORZ = 1;
constexpr int GVL_VERT = 2;
constexpr int GVL_BOTH = 3;

// Units of row heights and column widths: pixels or tenths of a millimetre.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;

// Codes of the notices to the parent (NM_GRIDVIEW::code).
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int GVN_SELCHANGING = -100;
constexpr int GVN_SELCHANGED = -101;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int GVN_BEGINLABELEDIT = -105;
constexpr int GVN_ENDLABELEDIT = -106;
constexpr int LVN_ENDLABELEDIT = -106;
// Border drags: 1002 while dragging, 1001 when a size changed, 1003 other.
constexpr int GVN_BORDERDRAGEND = 1001;
constexpr int GVN_BORDERDRAGGING = 1002;
constexpr int GVN_BORDERDRAGOTHER = 1003;

struct CCellID {
    int row = -1;
    int col = -1;
    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID &o) const { return row == o.row && col == o.col; }
};

struct CCellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    CCellRange() = default;
    CCellRange(int r1, int c1, int r2, int c2) : minRow(r1), minCol(c1), maxRow(r2), maxCol(c2) {}
    bool IsValid() const
    {
        return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && minRow <= maxRow
               && minCol <= maxCol;
    }
    int GetMinRow() const { return minRow; }
    int GetMinCol() const { return minCol; }
    int GetMaxRow() const { return maxRow; }
    int GetMaxCol() const { return maxCol; }
    int GetRowSpan() const { return IsValid() ? maxRow - minRow + 1 : 0; }
    int GetColSpan() const { return IsValid() ? maxCol - minCol + 1 : 0; }
    int Count() const { return GetRowSpan() * GetColSpan(); }
    bool InRange(int row, int col) const
    {
        return IsValid() && row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
};

// A table region of a print layout: rows first..last are the look of the
// table's rows; a print data file's Report with the same id fills them.
struct GridRegion {
    QString id;
    int first = 0;
    int last = 0;
};

// The record of SetItem/GetItem: mask says which fields count.
struct GV_ITEM {
    unsigned mask = 0;
    int row = 0;
    int col = 0;
    unsigned nState = 0;
    unsigned nFormat = 0;
    QString strText;
    QColor crBkClr;
    QColor crFgClr;
    intptr_t lParam = 0;
};

// What a notice carries: the sender's id, the code, the cell; x and y only
// for the border-drag notices (position of the dragged border).
struct NM_GRIDVIEW {
    int idFrom = 0;
    int code = 0;
    int iRow = -1;
    int iColumn = -1;
    int x = 0;
    int y = 0;
};
Q_DECLARE_METATYPE(NM_GRIDVIEW)
