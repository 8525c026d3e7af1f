// The pictures of the treatment module's menu-bar entries, by bitmap number.
#pragma once

class QPixmap;

// A new 32x32 picture for the host to keep; nullptr without a GUI application.
QPixmap *NewTreatmentPicture(int bitmapId);
