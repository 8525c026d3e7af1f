// The pictures of the charge module's menu-bar entries, by bitmap number.
#pragma once

class QPixmap;

// A new 32x32 picture for the host to keep; nullptr without a GUI application.
QPixmap *NewChargePicture(int bitmapId);
