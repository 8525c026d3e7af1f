// A test's typing into a grid cell as a user types: the cell's editor opened,
// the text sent key by key (so the column's rule refuses at the key what it
// refuses), the edit ended as a user ends it, the grid's end-of-edit notice
// handled. Returns the cell's text after.
#pragma once

#include "gridctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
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

// As a user types over a cell and confirms with Return: the first key, on
// the grid, opens the cell's editor (a drop-down's too) with what the cell
// held; the others go to the editor; Return ends the edit, and the event
// loop runs the end-of-edit notice the grid sends after the editor closed
// (with a save's wait inside it). Returns the cell's text after.
inline QString KeyIntoGridCell(CGridCtrl *grid, int row, int column, const QString &typed)
{
    auto *view = qobject_cast<QTableView *>(grid->focusProxy());
    if (!view || typed.isEmpty())
        return QStringLiteral("<no view>");
    const auto key = [](QWidget *to, QChar typedKey) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(typedKey));
        QApplication::sendEvent(to, &press);
    };
    grid->SetFocusCell(row, column);
    key(view, typed.front());
    const QPointer<QWidget> editor = view->indexWidget(view->model()->index(row, column));
    if (!editor)
        return QStringLiteral("<no editor>");
    for (const QChar typedKey : typed.mid(1))
        key(editor, typedKey);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent enter(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        if (editor)
            QApplication::sendEvent(editor, &enter);
    }
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    return grid->GetItemText(row, column);
}
