/*
 * Looks up the main window afresh on each call and centres other windows on its geometry.
 */
#include "hostwindow.h"

#include <QApplication>
#include <QMainWindow>

QWidget *HostMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void CentreOnHostWindow(QWidget *window)
{
    const QWidget *main = HostMainWindow();
    if (!main || !window)
        return;
    const QRect frame = main->geometry();
    // A frame at left 100 and 800 wide puts a 300 wide window at 100 + 250 = 350.
    window->move(frame.left() + (frame.width() - window->width()) / 2, frame.top() + (frame.height() - window->height()) / 2);
}
