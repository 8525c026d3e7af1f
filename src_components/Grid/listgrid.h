// The read-only list grid every list window shows: its manager in list style,
// a white background, whole rows selected, no editing, and one fixed header
// row of centred one-line captions filled from a table of columns. A table
// is any range of rows with a `header` (UTF-8 text or QString) and a
// `width`; ListGridColumn is the plain one.
#pragma once

#include "gridtypes.h"

#include <QString>

#include <iterator>
#include <span>

class CGridCtrl;
class CGridMgr;

struct ListGridColumn {
    const char *header;
    int width;
};

namespace ListGrid {

// Manager style of a list: borders can be dragged only on the fixed cells.
constexpr int kListStyle = 2;
// The header cells' format: centred both ways, one line.
constexpr unsigned kHeaderFormat = GridFormat::Center | GridFormat::VCenter | GridFormat::SingleLine;

// The look and behaviour of a read-only list; mgr (may be null, stays the
// caller's) becomes the grid's manager in list style.
void SetLook(CGridCtrl *grid, CGridMgr *mgr);
// count columns and one fixed header row; rows below the header stay.
void SetHeaderSize(CGridCtrl *grid, int count);
void SetHeaderCell(CGridCtrl *grid, int col, const QString &header, int width);
inline void SetHeaderCell(CGridCtrl *grid, int col, const char *header, int width)
{
    SetHeaderCell(grid, col, QString::fromUtf8(header), width);
}

// One fixed header row of the columns; the column count follows the table.
template <typename Columns>
void SetHeader(CGridCtrl *grid, const Columns &columns)
{
    SetHeaderSize(grid, int(std::size(columns)));
    int col = 0;
    for (const auto &column : columns)
        SetHeaderCell(grid, col++, column.header, column.width);
}

// Makes grid a read-only list of the columns.
template <typename Columns>
void Setup(CGridCtrl *grid, CGridMgr *mgr, const Columns &columns)
{
    SetLook(grid, mgr);
    SetHeader(grid, columns);
}

} // namespace ListGrid
