// LineGlyph: one diagonal of the rectangle.
#include "lineglyph.h"

#include "src/drawhelpers.h"

using namespace pelloran;

// Draws the base glyph first and then one diagonal over it, in the front colour and border width.
LineGlyph::LineGlyph() { m_className = "lineglyph"; }
LineGlyph::~LineGlyph() = default;

void LineGlyph::DrawLine(QPainter *p, QPoint from, QPoint to)
{
    LineTo(p, from.x(), from.y(), to.x(), to.y());
}

void LineGlyph::Draw(QPainter *p)
{
    Glyph::Draw(p);
    p->save();
    p->setPen(SolidPen(m_borderWidth, ToQColor(m_frontColor)));
    // LineTo leaves out the end point: from (0,10) to (10,0) the last point is (9,1).
    if (m_lineWay == 0)
        DrawLine(p, QPoint(m_rect.left, m_rect.top), QPoint(m_rect.right, m_rect.bottom));
    else
        DrawLine(p, QPoint(m_rect.left, m_rect.bottom), QPoint(m_rect.right, m_rect.top));
    p->restore();
}
