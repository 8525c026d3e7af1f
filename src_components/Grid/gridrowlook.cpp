/*
 * Keeps one prototype cell per column in a vector that grows on demand, so unset columns and those
 * past its end read as nullptr.
 */
#include "gridrowlook.h"

CGridCell &CGridRowLook::Cell(int col)
{
    if (Prototype(col))
        return *m_cells[static_cast<size_t>(col)];
    Put(col, std::make_unique<CGridCell>());
    return *m_cells[static_cast<size_t>(col)];
}

const CGridCell *CGridRowLook::Prototype(int col) const
{
    return col >= 0 && static_cast<size_t>(col) < m_cells.size() ? m_cells[static_cast<size_t>(col)].get() : nullptr;
}

void CGridRowLook::Put(int col, std::unique_ptr<CGridCell> cell)
{
    if (col < 0)
        return;
    if (m_cells.size() <= static_cast<size_t>(col))
        m_cells.resize(static_cast<size_t>(col) + 1);
    auto &slot = m_cells[static_cast<size_t>(col)];
    // Must come before the move below, which destroys the old prototype and its look.
    if (slot)
        cell->CopyLookFrom(*slot);
    slot = std::move(cell);
}
