// Clicking a grid's cell where a user sees it: the grid's largest shown
// table view (the scrolling cells) is scrolled to the cell and clicked.
#pragma once

#include "driver.h"

#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

inline QTableView *GridCells(QWidget *grid)
{
    QTableView *cells = nullptr;
    for (QTableView *view : grid->findChildren<QTableView *>()) {
        if (!view->isVisible())
            continue;
        const QSize size = view->viewport()->size();
        if (!cells || size.width() * size.height() > cells->viewport()->width() * cells->viewport()->height())
            cells = view;
    }
    if (!cells)
        throw StepFailed(QStringLiteral("the grid shows no cells"));
    return cells;
}

inline QPoint CellPoint(QTableView *cells, int row, int column)
{
    const QModelIndex index = cells->model()->index(row, column);
    cells->scrollTo(index);
    const QRect rect = cells->visualRect(index);
    if (!rect.isValid())
        throw StepFailed(QStringLiteral("no cell %1,%2 is shown").arg(row).arg(column));
    return rect.center();
}

inline void ClickCell(QWidget *grid, int row, int column)
{
    QTableView *cells = GridCells(grid);
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(cells, row, column));
}

// Posted: a double click may open a modal dialog.
inline void DoubleClickCellLater(QWidget *grid, int row, int column)
{
    QTableView *cells = GridCells(grid);
    const QPoint at = CellPoint(cells, row, column);
    QTimer::singleShot(0, cells, [viewport = QPointer<QWidget>(cells->viewport()), at] {
        if (viewport)
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    });
}

// The first row after the header whose cells contain text; 0 when none.
inline int RowWith(QWidget *grid, const QString &text)
{
    for (int row = 1; row < CDriver::rowCount(grid); ++row)
        if (CDriver::rowTexts(grid, row).contains(text))
            return row;
    return 0;
}
