// The look many packed rows share (CGridCtrl::SetPackedRow): per column the
// kind of cell, its colours, format and font, kept in one prototype cell;
// a column without one is a plain cell.
#pragma once

#include "gridcell.h"

#include <memory>
#include <vector>

class CGridRowLook
{
public:
    // The column's prototype, made a plain cell on first use.
    CGridCell &Cell(int col);
    // The column's prototype made of kind Cell, keeping the look set so far.
    template <class Cell> Cell &SetType(int col)
    {
        auto fresh = std::make_unique<Cell>();
        Cell &made = *fresh;
        Put(col, std::move(fresh));
        return made;
    }
    // nullptr for a column without a prototype.
    const CGridCell *Prototype(int col) const;

private:
    void Put(int col, std::unique_ptr<CGridCell> cell);

    std::vector<std::unique_ptr<CGridCell>> m_cells;
};
