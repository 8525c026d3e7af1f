#include "pluginchildframe.h"

#include <QMdiArea>

CPluginChildFrame::CPluginChildFrame(QWidget *parent) : QMdiSubWindow(parent)
{
}

void CPluginChildFrame::ActivateFrame(QMdiSubWindow *frame)
{
    frame->showMaximized();
    if (QMdiArea *area = frame->mdiArea())
        area->setActiveSubWindow(frame);
}
