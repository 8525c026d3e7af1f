// A test's typing into a grid cell as a user types: the cell's editor opened,
// the text sent key by key (so the column's rule refuses at the key what it
// refuses), the edit ended as a user ends it, the grid's end-of-edit notice
// handled. Returns the cell's text after.
#pragma once

#include "gridctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

inline QString TypeIntoGridCell(CGridCtrl *grid, int row, int column, const QString &typed)
{
    auto *view = qobject_cast<QTableView *>(grid->focusProxy());
    if (!view)
        return QStringLiteral("<no view>");
    const QModelIndex index = view->model()->index(row, column);
    view->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    // Else the shown one: closed editors linger until deleted.
    for (QLineEdit *open : view->viewport()->findChildren<QLineEdit *>()) {
        if (!editor && open->isVisible())
            editor = open;
    }
    if (!editor)
        return QStringLiteral("<no editor>");
    editor->clear();
    for (const QChar key : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QApplication::sendEvent(editor, &press);
    }
    grid->EndEditing();
    QApplication::processEvents();
    return grid->GetItemText(row, column);
}
