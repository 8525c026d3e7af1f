// Pen, line and frame helpers with the old device semantics: a line leaves
// out its end point, a fill leaves out the right and bottom edges.
#pragma once

#include "glyphtypes.h"

#include <QPainter>
#include <QPalette>

namespace pelloran {

QPen SolidPen(int width, const QColor &colour);
void LineTo(QPainter *p, int x1, int y1, int x2, int y2);
void FillRect(QPainter *p, int l, int t, int r, int b, const QColor &colour);
// Top and left in one colour, bottom and right in the other.
void Draw3dRect(QPainter *p, const CRect &r, const QColor &topLeft, const QColor &bottomRight);

// The system colours the frames use, from the application palette.
QColor BtnShadow();
QColor DkShadow3D();
QColor Light3D();
QColor BtnFace();
QColor BtnHighlight();
QColor GrayText();

}
