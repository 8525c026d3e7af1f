// Drawing primitives shared by the glyphs.
#include "drawhelpers.h"

#include <QGuiApplication>

namespace pelloran {

// Gives the glyphs pens, lines, filled rectangles, raised or sunken edges and palette colours,
// with right and bottom edges left out of fills.
QPen SolidPen(int width, const QColor &colour)
{
    QPen pen(colour);
    // Qt draws a pen of width 0 one device pixel wide at any scale; at least 1 keeps the line
    // scaling with the page.
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void LineTo(QPainter *p, int x1, int y1, int x2, int y2)
{
    // The end point stays out, one pixel short along the longer axis.
    const int dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0)
        return;
    // Steps along the longer axis, so the divisor is not 0 and the slope is kept: (0,0) to (10,5)
    // ends at (9,4).
    if (std::abs(dx) >= std::abs(dy)) {
        const int ex = x2 - (dx > 0 ? 1 : -1);
        const int ey = dx == 0 ? y2 : y1 + (dy * (ex - x1)) / dx;
        p->drawLine(x1, y1, ex, ey);
    } else {
        const int ey = y2 - (dy > 0 ? 1 : -1);
        const int ex = x1 + (dx * (ey - y1)) / dy;
        p->drawLine(x1, y1, ex, ey);
    }
}

void FillRect(QPainter *p, int l, int t, int r, int b, const QColor &colour)
{
    // An empty or inverted rectangle paints nothing.
    if (r > l && b > t)
        p->fillRect(QRect(l, t, r - l, b - t), colour);
}

void Draw3dRect(QPainter *p, const CRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    const int w = r.Width(), h = r.Height();
    // The top and left strips stop one unit short, so the top-right and bottom-left corners take
    // the bottomRight colour.
    FillRect(p, r.left, r.top, r.left + w - 1, r.top + 1, topLeft);
    FillRect(p, r.left, r.top, r.left + 1, r.top + h - 1, topLeft);
    FillRect(p, r.left + w - 1, r.top, r.left + w, r.top + h, bottomRight);
    FillRect(p, r.left, r.top + h - 1, r.left + w, r.top + h, bottomRight);
}

// Read anew on each call, so a changed application palette shows at the next drawing.
static QPalette Palette() { return QGuiApplication::palette(); }
QColor BtnShadow() { return Palette().color(QPalette::Dark); }
QColor DkShadow3D() { return Palette().color(QPalette::Shadow); }
QColor Light3D() { return Palette().color(QPalette::Midlight); }
QColor BtnFace() { return Palette().color(QPalette::Button); }
QColor BtnHighlight() { return Palette().color(QPalette::Light); }
QColor GrayText() { return Palette().color(QPalette::Disabled, QPalette::Text); }

}
