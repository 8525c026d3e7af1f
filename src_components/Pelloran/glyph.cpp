// Glyph: fields, background and border sides, and the two frame painters.
#include "glyph.h"

#include "src/drawhelpers.h"

using namespace pelloran;

// Paints a glyph's own background and border sides, and offers two static painters for outlines
// and the paper frame that work on a rectangle passed in.
Glyph::Glyph() : m_className("glyph") {}

Glyph::~Glyph() = default;

void Glyph::SetBackColor(COLORREF c)
{
    m_backColor = c;
    // White leaves the fill flag as it was, so a fill that is already on stays on and paints
    // white.
    if (c != 0xFFFFFF)
        m_backFill = 1;
}

void Glyph::Draw(QPainter *p)
{
    const CRect &r = m_rect;
    // The fill starts one unit in from the left and top, where the border lines run.
    if (m_backFill == 1)
        FillRect(p, r.left + 1, r.top + 1, r.right, r.bottom, ToQColor(m_backColor));
    if (!m_borderFlag)
        return;
    p->save();
    p->setPen(SolidPen(m_borderWidth, ToQColor(m_frontColor)));
    // The sides are independent bits: a flag of 10 draws the top and the bottom.
    if (m_borderFlag & 2) LineTo(p, r.left, r.top, r.right, r.top);
    if (m_borderFlag & 4) LineTo(p, r.right, r.top, r.right, r.bottom);
    if (m_borderFlag & 8) LineTo(p, r.right, r.bottom, r.left, r.bottom);
    if (m_borderFlag & 1) LineTo(p, r.left, r.bottom, r.left, r.top);
    p->restore();
}

void Glyph::Draw(QPainter *p, const CRect *r, int width, COLORREF colour)
{
    if (!r)
        return;
    p->save();
    p->setPen(SolidPen(width, ToQColor(colour)));
    LineTo(p, r->left, r->top, r->right, r->top);
    LineTo(p, r->right, r->top, r->right, r->bottom);
    LineTo(p, r->right, r->bottom, r->left, r->bottom);
    LineTo(p, r->left, r->bottom, r->left, r->top);
    p->restore();
}

void Glyph::Draw3D(QPainter *p, const CRect *rect)
{
    if (!rect)
        return;
    const CRect &r = *rect;
    CRect outer = r;
    outer.InflateRect(1, 1, 1, 1);
    Draw3dRect(p, outer, BtnShadow(), DkShadow3D());
    Draw3dRect(p, r, Light3D(), BtnShadow());
    p->save();
    for (int i = 1; i <= 4; ++i) {
        // The shadow is four lines that fade outwards: the red part runs 191, 207, 223, 239. Each
        // line starts 7 units in from the corner, which makes the shadow look offset.
        const int k = 16 * (i - 1);
        p->setPen(SolidPen(1, QColor(191 + k, 192 + k, 191 + k)));
        LineTo(p, r.left + 7, r.bottom + i, r.right + i, r.bottom + i);
        LineTo(p, r.right + i, r.bottom + i, r.right + i, r.top + 7);
    }
    p->restore();
}
