// Decorator and BorderDecorator.
#include "decorator.h"

#include "src/drawhelpers.h"

// Forwards drawing and resizing to a glyph held by plain pointer, or outlines that glyph in the
// border variant.
Decorator::~Decorator() = default;

void Decorator::Draw(QPainter *painter)
{
    if (m_decorated)
        m_decorated->Draw(painter);
}

void Decorator::SetRect(int l, int t, int r, int b)
{
    if (m_decorated)
        m_decorated->SetRect(l, t, r, b);
}

void Decorator::SetDecorator(Glyph *glyph)
{
    // m_rect is a snapshot: later moves of the glyph do not reach it, and null leaves the old
    // rectangle in place.
    m_decorated = glyph;
    if (glyph)
        m_rect = *glyph->GetRect();
}

BorderDecorator::BorderDecorator(Glyph *glyph, int width) : m_width(width)
{
    Decorator::SetDecorator(glyph);
}

BorderDecorator::~BorderDecorator() = default;

void BorderDecorator::Draw(QPainter *painter)
{
    if (!m_decorated)
        return;
    // Read from the glyph on each draw, so the frame follows it when it moves.
    CRect r = *m_decorated->GetRect();
    r.InflateRect(-1, -1, -1, -1);
    const QColor c = pelloran::BtnShadow();
    Glyph::Draw(painter, &r, m_width, RGB(c.red(), c.green(), c.blue()));
}
