#include "hostwindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

namespace HostWindow {

QWidget *Main()
{
    QWidget *hidden = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow *>(widget))
            continue;
        if (widget->isVisible())
            return widget;
        if (!hidden)
            hidden = widget;
    }
    return hidden;
}

void CentreOverMain(QWidget *window)
{
    const QWidget *main = Main();
    const QSize area = main ? main->size() : (window->screen() ? window->screen()->availableSize() : window->size());
    window->move((area.width() - window->width()) / 2, (area.height() - window->height()) / 2);
}

} // namespace HostWindow
