// The rectangle tracker of a block or a header tab: a press starts it, each
// move reshapes the rectangle (moved whole, or resized by its left or right
// handle), the release or Esc ends it. Bound to a chart at zoom steps 0 and 1
// a block offers its left and right handles inside the rectangle.
#pragma once

#include "lurovinrecords.h"

#include <QPoint>
#include <QRect>

class CMyTracker
{
public:
    enum Hit { HitNothing = -1, HitInside = 8, HitLeft = 7, HitRight = 5 };

    // zoomStep < 0: unbound (a tab), no handles.
    CMyTracker(const QRect &rect, int zoomStep);

    int HitTest(const QPoint &pt) const;
    // Starts at pt; false when nothing is hit.
    bool Begin(const QPoint &pt);
    // The rectangle for the mouse at pt.
    QRect Track(const QPoint &pt);
    bool Changed() const { return m_rect != m_original; }
    int HitCode() const { return m_hit; }
    const QRect &Rect() const { return m_rect; }
    const QRect &Original() const { return m_original; }
    int HandleSize() const;

private:
    QRect HandleRect(int hit) const;

    QRect m_original, m_rect;
    int m_zoomStep;
    int m_hit = HitNothing;
    QPoint m_start;
};

// The chart's drag in progress.
struct CLurovinDrag {
    CMyTracker tracker;
    BookingItemPtr item; // a block being dragged, or
    int tab = -1;        // the header tab being dropped
};
