// See viewlook.h.
#include "viewlook.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace ViewLook {

void PaintPage(QWidget *view, bool buttonText)
{
    const QColor text(29, 83, 129);
    // Works on a copy of the view's palette, so the roles not set here keep their colours.
    QPalette look = view->palette();
    look.setColor(QPalette::Window, Qt::white);
    look.setColor(QPalette::WindowText, text);
    if (buttonText)
        look.setColor(QPalette::ButtonText, text);
    view->setPalette(look);
    // Without this a child widget would not paint the Window colour itself, and its parent's
    // background would show.
    view->setAutoFillBackground(true);
}

Scope ReadScope(PFN_BUS_SEND busSend, bool storedShowOuter)
{
    Scope scope;
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(busSend, 0, &headOffice);
    scope.headOffice = headOffice != 0;
    scope.showOuter = scope.headOffice || storedShowOuter;
    QString chainMode;
    BusSend<PM_SETTING_GET>(busSend, "IsChainMode", &chainMode);
    // Only a nonzero number turns it on: "1" does, while "0", an empty text or "true" all give 0.
    scope.chainMode = chainMode.toInt() != 0;
    return scope;
}

} // namespace ViewLook
