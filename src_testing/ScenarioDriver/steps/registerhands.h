// The daily registers' grids handled as a user does: a cell clicked and its
// editor opened with a key (F2 would be the main window's hot key), and the
// editor of a kind that is shown.
#pragma once

#include "driver.h"
#include "gridhands.h"

inline void EditRegisterCell(QWidget *grid, int row, int column)
{
    ClickCell(grid, row, column);
    QTest::keyClick(GridCells(grid, row, column), Qt::Key_Space);
}

template <class Editor>
Editor *OpenRegisterEditor(QWidget *grid)
{
    for (Editor *edit : grid->findChildren<Editor *>())
        if (edit->isVisible())
            return edit;
    return nullptr;
}
