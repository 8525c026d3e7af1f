// The host's own pictures, drawn in code: the buttons "帮助" and "工作区",
// the icons of the status and about panes, the about picture, the splash
// picture and the notifier's skin.
#pragma once

#include <QPixmap>

namespace HostPictures {

QPixmap HelpButton();       // 32 x 32
QPixmap WorkAreaButton();   // 32 x 32
QPixmap StatusPaneIcon();   // 17 x 17
QPixmap AboutPaneIcon();    // 17 x 17
QPixmap AboutPicture();     // the maker's mark in the about pane
QPixmap SplashPicture();    // shown while loading when load.bmp is missing
QPixmap NotifierSkin();     // magenta (255, 0, 255) marks what is cut away

} // namespace HostPictures
