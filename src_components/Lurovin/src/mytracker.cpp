// Rectangle tracking of a dragged block or tab; see mytracker.h.
#include "mytracker.h"

// Turns mouse positions into the rectangle of a drag: Begin stores the part that was hit and the
// press point, which Track needs for its offsets, and Changed compares the latest result with the
// rectangle the drag started from.
CMyTracker::CMyTracker(const QRect &rect, int zoomStep)
    : m_original(rect)
    , m_rect(rect)
    , m_zoomStep(zoomStep)
{
}

int CMyTracker::HandleSize() const
{
    return 8 - 2 * m_zoomStep;
}

QRect CMyTracker::HandleRect(int hit) const
{
    const int size = HandleSize();
    const int top = m_rect.center().y() - size / 2;
    if (hit == HitLeft)
        return QRect(m_rect.left(), top, size, size);
    return QRect(m_rect.right() - size + 1, top, size, size);
}

int CMyTracker::HitTest(const QPoint &pt) const
{
    // The handles lie inside the rectangle, so they must be tried before it.
    if (m_zoomStep >= 0 && m_zoomStep <= 1) {
        if (HandleRect(HitLeft).contains(pt))
            return HitLeft;
        if (HandleRect(HitRight).contains(pt))
            return HitRight;
    }
    return m_rect.contains(pt) ? HitInside : HitNothing;
}

bool CMyTracker::Begin(const QPoint &pt)
{
    m_hit = HitTest(pt);
    m_start = pt;
    return m_hit != HitNothing;
}

QRect CMyTracker::Track(const QPoint &pt)
{
    const QPoint d = pt - m_start;
    // Starting from the original keeps successive moves from adding up. A handle dragged past the
    // opposite edge stops at a width of one pixel.
    QRect r = m_original;
    if (m_hit == HitInside)
        r.translate(d);
    else if (m_hit == HitLeft)
        r.setLeft(qMin(r.left() + d.x(), r.right()));
    else if (m_hit == HitRight)
        r.setRight(qMax(r.right() + d.x(), r.left()));
    m_rect = r;
    return r;
}
