// A grid's cells handled where a user sees them: the grid's largest shown
// table view that does not hide the cell (the scrolling cells) is scrolled
// to it and clicked; rows are found by what their cells show.
#pragma once

#include "driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

inline QTableView *GridCells(QWidget *grid, int row = 0, int column = 0)
{
    QTableView *cells = nullptr;
    for (QTableView *view : grid->findChildren<QTableView *>()) {
        if (!view->isVisible() || !view->model() || view->isRowHidden(row) || view->isColumnHidden(column))
            continue;
        const QSize size = view->viewport()->size();
        if (!cells || size.width() * size.height() > cells->viewport()->width() * cells->viewport()->height())
            cells = view;
    }
    if (!cells)
        throw StepFailed(QStringLiteral("the grid \"%1\" shows no cell %2,%3").arg(grid->objectName()).arg(row).arg(column));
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

// modifiers for a ctrl-click.
inline void ClickCell(QWidget *grid, int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTableView *cells = GridCells(grid, row, column);
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, modifiers, CellPoint(cells, row, column));
}

// Posted: a double click may open a modal dialog.
inline void DoubleClickCellLater(QWidget *grid, int row, int column)
{
    QTableView *cells = GridCells(grid, row, column);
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

// The first row after the header whose cell in column holds text; -1 when none.
inline int GridRow(QWidget *grid, int column, const QString &text)
{
    for (int row = 1; row < CDriver::rowCount(grid); ++row)
        if (CDriver::rowTexts(grid, row).value(column) == text)
            return row;
    return -1;
}

// The view that shows the cell now, without scrolling (a week grid, where
// scrolling would move what a step looks at), with the cell's centre.
inline QAbstractItemView *ShownCellView(QWidget *grid, int row, int column, QPoint &centre)
{
    for (QAbstractItemView *view : grid->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model())
            continue;
        const QRect cell = view->visualRect(view->model()->index(row, column));
        if (cell.isValid() && view->viewport()->rect().contains(cell.center())) {
            centre = cell.center();
            return view;
        }
    }
    throw StepFailed(QStringLiteral("no view shows the cell of row %1, column %2").arg(row).arg(column));
}

inline void ClickShownCell(QWidget *grid, int row, int column)
{
    QPoint at;
    QAbstractItemView *view = ShownCellView(grid, row, column, at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Types into a cell as a user does: a double click opens the cell's editor,
// the text replaces what it shows, Enter ends it.
inline void TypeIntoCell(CDriver &d, QWidget *grid, int row, int column, const QString &text)
{
    QTableView *cells = GridCells(grid, row, column);
    const QPoint at = CellPoint(cells, row, column);
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
        throw StepFailed(QStringLiteral("the cell %1,%2 opened no editor").arg(row).arg(column));
    editor->selectAll();
    d.type(editor, text);
    d.key(editor, Qt::Key_Return);
}
