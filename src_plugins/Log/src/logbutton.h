// The picture of the module's menu-bar button, drawn in code.
#pragma once

class QPixmap;

// A new 32 x 32 picture for a NAV_ITEM (its receiver deletes it), or nullptr
// when the process has no GUI application to draw with.
QPixmap *NewLogButtonPicture();
