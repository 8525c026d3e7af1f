// Marks keep their geometry in ruler coordinates; the ruler maps them to
// its widget and turns them for the vertical bar.
#include "rulermark.h"

#include "ruler.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

CRulerMark::CRulerMark(Shape shape, int along, int across) : m_shape(shape), m_along(along), m_across(across) {}

QRect CRulerMark::Rect() const
{
    // Without a ruler there is no resolution to convert with, so the mark counts as lying at pixel
    // 0.
    const int pixel = m_ruler ? m_ruler->TwipsToPixels(m_pos) : 0;
    int start = pixel;
    if (m_alignment == Right)
        start = pixel - m_along;
    else if (m_alignment == Centre)
        start = pixel - m_along / 2;
    // Centred at pixel 100, a mark 9 pixels long starts at 96 and ends at 104. The position along
    // the bar is converted from twips, while m_cross is in pixels already.
    return QRect(start, m_cross, m_along, m_across);
}

bool CRulerMark::HitTest(const QPoint &rulerPoint) const
{
    return m_shape != NoShape && Rect().contains(rulerPoint);
}

void CRulerMark::Draw(QPainter &painter) const
{
    if (!m_ruler || m_shape == NoShape)
        return;
    const QRect r = Rect();
    QPolygon outline;
    switch (m_shape) {
    case Box:
        // QRect's right and bottom are the last pixels inside it, so the corners of each outline
        // lie in the same rectangle that HitTest checks.
        outline << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
        break;
    case PointUp:
        // The tip is in the middle of the top edge and the sides begin at half height, giving a
        // five-sided pointer. PointDown is its mirror image.
        outline << QPoint(r.center().x(), r.top()) << QPoint(r.right(), r.top() + r.height() / 2)
                << r.bottomRight() << r.bottomLeft() << QPoint(r.left(), r.top() + r.height() / 2);
        break;
    case PointDown:
        outline << r.topLeft() << r.topRight() << QPoint(r.right(), r.top() + r.height() / 2)
                << QPoint(r.center().x(), r.bottom()) << QPoint(r.left(), r.top() + r.height() / 2);
        break;
    case TabL:
        outline << r.topLeft() << QPoint(r.left() + 1, r.top()) << QPoint(r.left() + 1, r.bottom() - 1)
                << QPoint(r.right(), r.bottom() - 1) << r.bottomRight() << r.bottomLeft();
        break;
    case NoShape:
        return;
    }
    m_ruler->DrawMarkShape(painter, outline);
}

bool CRulerMark::SetPosTwips(int twips)
{
    // std::clamp is undefined when the upper limit is below the lower one. Raising it to m_min
    // avoids that: bounds of 500 and 300 give 500.
    const int clamped = std::clamp(twips, m_min, std::max(m_min, m_max));
    if (clamped == m_pos)
        return false;
    m_pos = clamped;
    return true;
}

// The second argument has no effect on a plain mark, which follows the pointer even off the ruler.
bool CRulerMark::TrackPosTwips(int twips, bool)
{
    return SetPosTwips(twips);
}

void CRulerMark::SetBounds(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
}

bool CRulerTabMark::HitTest(const QPoint &rulerPoint) const
{
    return m_pos != 0 && CRulerMark::HitTest(rulerPoint);
}

void CRulerTabMark::Draw(QPainter &painter) const
{
    if (m_pos != 0)
        CRulerMark::Draw(painter);
}

// Tracked off the ruler, a tab mark is freed.
bool CRulerTabMark::TrackPosTwips(int twips, bool onRuler)
{
    if (!onRuler) {
        const bool changed = m_pos != 0;
        // Written directly, so the bounds cannot hold the tab away from 0. The ruler keeps it
        // selected, and moving back onto the bar in the same drag places it again.
        m_pos = 0;
        return changed;
    }
    return SetPosTwips(twips);
}

CRulerGroupMark::CRulerGroupMark() : CRulerMark(Box, 9, 6), m_secondary(PointUp, 9, 8) {}

bool CRulerGroupMark::HitTest(const QPoint &rulerPoint) const
{
    // A hit on the linked mark counts as a hit on the group. HitMark asks the group first, so
    // pressing the single mark drags all three parts.
    const bool hit = CRulerMark::HitTest(rulerPoint) || (m_linked && m_linked->HitTest(rulerPoint))
                     || m_secondary.HitTest(rulerPoint);
    if (hit)
        m_moveLinked = true;
    return hit;
}

void CRulerGroupMark::Draw(QPainter &painter) const
{
    CRulerMark::Draw(painter);
    m_secondary.Draw(painter);
}

// The linked mark moves by the same difference; the up part follows.
bool CRulerGroupMark::SetPosTwips(int twips)
{
    const int old = m_pos;
    if (!CRulerMark::SetPosTwips(twips))
        return false;
    // The difference is taken after clamping. Asked to go from 480 to 600 with a maximum of 576,
    // the group moves 96, and so does the linked mark as far as its own bounds allow.
    if (m_moveLinked && m_linked)
        m_linked->SetPosTwips(m_linked->PosTwips() + m_pos - old);
    // The up part takes over the group's bounds before it moves. With older bounds it could be
    // clamped to another place than the box.
    m_secondary.SetBounds(m_min, m_max);
    m_secondary.SetPosTwips(m_pos);
    return true;
}

// Moving with its linked mark, the group has the room of the tighter one.
void CRulerGroupMark::SetBounds(int minimum, int maximum)
{
    int low = minimum;
    int high = maximum;
    if (m_moveLinked && m_linked) {
        // Each limit is the group's position plus or minus the room the linked mark has left. With
        // the group at 480, the linked mark at 720 and both limited to 0 and 10000, low stays 0
        // and high becomes 480 + 9280 = 9760.
        low = std::max(low, m_pos - (m_linked->PosTwips() - m_linked->Minimum()));
        high = std::min(high, m_pos + (m_linked->Maximum() - m_linked->PosTwips()));
    }
    CRulerMark::SetBounds(low, high);
    // The up part gets the full range here, and SetPosTwips narrows it to the group's own when the
    // group moves.
    m_secondary.SetBounds(minimum, maximum);
}

void CRulerGroupMark::Place(int twips)
{
    CRulerMark::Place(twips);
    m_secondary.Place(twips);
}
