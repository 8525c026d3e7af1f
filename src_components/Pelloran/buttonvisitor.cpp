// ButtonVisitor: a strip button's geometry and look.
#include "buttonvisitor.h"

#include "src/drawhelpers.h"

using namespace pelloran;

// Sizes a strip button from its caption and paints it with a frame that follows the pressed and
// enabled flags. The name has to be set before SetRect, because the width is worked out there and
// Draw does not compute it again.
ButtonVisitor::ButtonVisitor() : m_font(EngineFont(14))
{
    m_className = "ButtonVisitor";
}

ButtonVisitor::~ButtonVisitor() = default;

void ButtonVisitor::SetRect(int x, int y, int &next)
{
    const int bytes = GbByteLength(QString::fromUtf8(m_name));
    // A caption of 2 bytes at x = 10, y = 100 gives left 10, top 71, right 46 and bottom 95.
    m_rect.SetRect(x, y - 29, x + 6 * (2 * bytes + 2), y - 5);
    next = m_rect.right;
}

void ButtonVisitor::Draw(QPainter *p)
{
    const CRect &r = m_rect;
    FillRect(p, r.left, r.top, r.right, r.bottom, BtnFace());
    p->save();
    p->setFont(m_font);
    const QString caption = QString::fromUtf8(m_name);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (m_enabled) {
        p->drawText(r.ToQRect(), flags, caption);
    } else {
        p->setPen(Qt::white);
        // Moving just the top left corner by 2 shifts the centred text by 1, so the white copy
        // shows as an engraved edge.
        p->drawText(QRect(r.left + 2, r.top + 2, r.Width() - 2, r.Height() - 2), flags, caption);
        p->setPen(GrayText());
        p->drawText(r.ToQRect(), flags, caption);
    }
    CRect outer = r;
    outer.InflateRect(1, 1, 1, 1);
    Draw3dRect(p, outer, Light3D(), DkShadow3D());
    Draw3dRect(p, r, Qt::white, BtnShadow());
    if (m_pressed && m_enabled)
        Draw3dRect(p, r, BtnShadow(), BtnHighlight());
    else
        Draw3dRect(p, r, BtnHighlight(), BtnShadow());
    p->restore();
}
