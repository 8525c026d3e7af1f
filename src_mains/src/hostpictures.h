// The host's own pictures, drawn in code: the buttons "帮助" and "工作区",
// the icons of the status and about panes and the about picture.
#pragma once

#include <QPixmap>

namespace HostPictures {

QPixmap HelpButton();       // 32 x 32
QPixmap WorkAreaButton();   // 32 x 32
QPixmap StatusPaneIcon();   // 17 x 17
QPixmap AboutPaneIcon();    // 17 x 17
QPixmap AboutPicture();     // the maker's mark in the about pane

} // namespace HostPictures
