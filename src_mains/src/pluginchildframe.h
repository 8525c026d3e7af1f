// The child frame every module view opens in unless its module names a frame
// class of its own. Module views always fill the work area: the tab bar
// replaces captions, so the frame has none and shows itself maximized.
#pragma once

#include <QMdiSubWindow>

class CPluginChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CPluginChildFrame(QWidget *parent = nullptr);

    // Shows the frame maximized and makes it the active one.
    static void ActivateFrame(QMdiSubWindow *frame);
};
