// The picture of the data manager's menu-bar button.
#pragma once

class QPixmap;

// 33 x 32 pixels; null without a graphical application (the caller owns it).
QPixmap *NewVarrickButtonPicture();
