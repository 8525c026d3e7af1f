// Button pictures of the patient module, drawn rather than loaded: one
// person glyph on a tile whose colour tells the buttons apart.
#pragma once

class QPixmap;

// New'd for the host, which deletes it; nullptr without a GUI application.
QPixmap *NewPatientPicture(int pictureId);
