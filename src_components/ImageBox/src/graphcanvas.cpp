// Drawing surface of the image window. Tools: move picks the top object
// under the mouse and drags it; line, rectangle and circle follow the drag
// from the press (a measured line takes the picture's scale); pencil and curve collect the stroke's points.
#include "graphcanvas.h"

#include "graphtoolbar.h"
#include "graphwnd.h"

#include <QMouseEvent>
#include <QPainter>

// Turns mouse strokes into annotation objects and paints them over the picture. Mouse positions
// pass through ToImage, so objects are kept in picture pixels and paintEvent brings them back with
// the same zoom. A press picks an object or adds a new one to the window's list; moves change it
// and the release ends it. The list owns the objects, so m_drawing and m_selected must not outlive
// their entries.
GraphCanvas::GraphCanvas(CGraphWnd *window) : QWidget(window), m_window(window)
{
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
}

void GraphCanvas::UpdateSize()
{
    const QSize size = m_window->m_image.size() * m_window->m_zoom;
    // A null picture has size 0 x 0; the canvas keeps at least one pixel.
    resize(size.expandedTo(QSize(1, 1)));
    update();
}

QPointF GraphCanvas::ToImage(const QPointF &pos) const
{
    return pos / m_window->m_zoom;
}

void GraphCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_window->m_image.isNull())
        return;
    painter.scale(m_window->m_zoom, m_window->m_zoom);
    painter.drawImage(QPointF(0, 0), m_window->m_image);
    m_window->m_objects.Draw(&painter);
    if (m_selected) {
        // The painter is scaled, so dividing by the zoom keeps the frame one screen pixel wide:
        // 0.5 at zoom 2.
        painter.setPen(QPen(Qt::blue, 1 / m_window->m_zoom, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selected->Bounds().adjusted(-3, -3, 3, 3));
    }
}

void GraphCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_window->m_image.isNull())
        return;
    const QPointF at = ToImage(event->position());
    const int tool = m_window->m_toolBar ? m_window->m_toolBar->GetTool() : CGraphToolBar::Move;
    const int width = m_window->m_toolBar ? m_window->m_toolBar->GetLineWidth() : 2;
    m_last = at;
    if (tool == CGraphToolBar::Move) {
        m_selected = m_window->m_objects.HitTest(at, 4 / m_window->m_zoom);
        m_moving = m_selected != nullptr;
        update();
        return;
    }
    // The tool number is the index, so the order must match the toolbar's tools, and a new tool
    // needs its entry here.
    static const CGraphObject::Kind kinds[] = {CGraphObject::Line, CGraphObject::Line,
                                               CGraphObject::Pencil, CGraphObject::Rectangle,
                                               CGraphObject::Circle, CGraphObject::Curve,
                                               CGraphObject::Measure};
    auto object = std::make_unique<CGraphObject>(kinds[tool], QColor(255, 0, 0), width);
    object->AddPoint(at);
    object->SetScale(m_window->m_scale);
    m_drawing = m_window->m_objects.Add(std::move(object));
    m_selected = nullptr;
}

void GraphCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = ToImage(event->position());
    if (m_moving && m_selected) {
        // Moves by the step since the last event, hence m_last follows.
        m_selected->MoveBy(at - m_last);
        m_last = at;
        update();
        return;
    }
    if (!m_drawing)
        return;
    const CGraphObject::Kind kind = m_drawing->GetKind();
    if (kind == CGraphObject::Pencil || kind == CGraphObject::Curve)
        m_drawing->AddPoint(at);
    else
        m_drawing->SetEnd(at);
    update();
}

void GraphCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drawing) {
        // The release point counts as a last move.
        mouseMoveEvent(event);
        // A press without a drag draws nothing.
        const QRectF bounds = m_drawing->Bounds();
        // Both must be zero: a level line has no height but stays.
        if (bounds.width() == 0 && bounds.height() == 0)
            m_window->m_objects.Remove(m_drawing);
    }
    m_drawing = nullptr;
    m_moving = false;
    update();
}
