#include "pluginchildframe.h"

#include <QMdiArea>
#include <QPointer>

CPluginChildFrame::CPluginChildFrame(QWidget *parent) : QMdiSubWindow(parent)
{
}

// Showing moves the focus, whose handlers may close the frame or its view
// (a save ending, a record handled): each step checks it is still there.
void CPluginChildFrame::ActivateFrame(QMdiSubWindow *frame)
{
    const QPointer<QMdiSubWindow> held(frame);
    if (!held)
        return;
    held->showMaximized();
    if (!held)
        return;
    if (QMdiArea *area = held->mdiArea())
        area->setActiveSubWindow(held);
}
