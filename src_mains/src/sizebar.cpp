/*
 * Handles a docked bar that is resized by dragging its inner edge. A press on the splitter starts
 * a drag, moves shift only a rubber band, and the release applies the new thickness. The fixed
 * size set there leads to a resize event, which places the module windows and reports the size
 * through laidOutAt. Mouse events outside the splitter and outside a drag go to the derived class.
 */
#include "sizebar.h"

#include <QMouseEvent>
#include <QRubberBand>

CSizeBar::CSizeBar(Dock dock, int thickness, QWidget *parent)
    : QWidget(parent), m_dock(dock), m_thickness(thickness)
{
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on mere hovering.
    setMouseTracking(true);
    // Qt no longer clears the background, so painting has to cover the whole bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setThickness(thickness);
}

CSizeBar::~CSizeBar()
{
    // The bar makes no child windows of its own, and the host deletes its
    // panes before its bars: every child left is a module's.
    for (QWidget *window : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        window->hide();
        // Detaching keeps the QWidget destructor, which deletes remaining children, from
        // destroying windows that belong to modules. Hiding comes first, since a window without a
        // parent is a top-level one.
        window->setParent(nullptr);
    }
}

void CSizeBar::setThickness(int thickness)
{
    m_thickness = thickness;
    if (isHorizontal())
        setFixedHeight(thickness);
    else
        setFixedWidth(thickness);
}

QRect CSizeBar::splitterRect() const
{
    // A top bar 105 high has its splitter at rows 101 to 104.
    if (isHorizontal())
        return QRect(0, height() - kSplitterSize, width(), kSplitterSize);
    return QRect(width() - kSplitterSize, 0, kSplitterSize, height());
}

QPoint CSizeBar::framePoint(QMouseEvent *event) const
{
    QWidget *frame = window();
    QPoint p = mapTo(frame, event->position().toPoint());
    // During a drag the pointer may leave the frame; clamping keeps the band and the resulting
    // thickness within it.
    p.setX(qBound(0, p.x(), frame->width() - 1));
    p.setY(qBound(0, p.y(), frame->height() - 1));
    return p;
}

// The band 2 pixels inside the bar's inner edge, in the frame's coordinates.
QRect CSizeBar::trackerRect(int shift) const
{
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    if (isHorizontal())
        return QRect(origin.x(), origin.y() + height() - 6 + shift, width(), 4);
    return QRect(origin.x() + width() - 6 + shift, origin.y(), 4, height());
}

void CSizeBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // The shift is measured from the press point in frame coordinates, not from the last move,
        // so rounding or skipped events do not add up.
        m_tracker->setGeometry(trackerRect(along(framePoint(event)) - along(m_dragStart)));
        return;
    }
    m_onSplitter = splitterRect().contains(event->position().toPoint());
    if (m_onSplitter) {
        setCursor(isHorizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
        return;
    }
    setCursor(Qt::ArrowCursor);
    barMouseMove(event);
}

void CSizeBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!splitterRect().contains(event->position().toPoint())) {
        barMousePress(event);
        return;
    }
    m_dragging = true;
    m_dragStart = framePoint(event);
    // Created at the first drag and reused. It is a child of the frame window rather than of the
    // bar, so it can be drawn beyond the bar's edge.
    if (!m_tracker)
        m_tracker = new QRubberBand(QRubberBand::Line, window());
    m_tracker->setGeometry(trackerRect(0));
    m_tracker->show();
}

void CSizeBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_tracker->hide();
    const int shift = along(framePoint(event)) - along(m_dragStart);
    // From 105, a shift of -150 would give -45, and the lower limit makes it 6, which leaves the
    // 4-pixel splitter within reach.
    if (shift != 0)
        setThickness(qMax(kMinThickness, m_thickness + shift));
}

void CSizeBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutWindows();
    const int laidOut = isHorizontal() ? height() : width();
    // A bar collapsed to nothing is not reported, so listeners do not receive 0 as a thickness.
    if (laidOut > 0)
        emit laidOutAt(laidOut);
}
