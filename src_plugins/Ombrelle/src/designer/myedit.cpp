// The guide is painted over the page, not XOR-drawn: moving it repaints.
#include "myedit.h"

#include "configprintform.h"
#include "designerunits.h"

#include <QKeyEvent>
#include <QPainter>

// The white palette shows only because autoFillBackground is on, and click focus is what lets
// typed keys reach keyPressEvent.
CMyEdit::CMyEdit(CConfigPrintForm *designer, QWidget *parent) : QFrame(parent), m_designer(designer)
{
    setObjectName(QStringLiteral("pageWindow"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFocusPolicy(Qt::ClickFocus);
}

// The first dragging notice of a drag shows the ruler tip and starts tracking; later ones just
// move the guide. A zero coordinate means that axis isn't being dragged, so its tip stays hidden.
void CMyEdit::OnNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code == GVN_BORDERDRAGGING) {
        const bool starting = !m_tracking;
        SetGuide(nm.x, nm.y);
        if (starting) {
            if (nm.x != 0)
                m_designer->ShowRulerTipX(true);
            if (nm.y != 0)
                m_designer->ShowRulerTipY(true);
            Track(true);
        }
        ShowGuideLabel();
        update();
    } else if (nm.code == GVN_BORDERDRAGEND) {
        m_designer->FitGridToContent();
        m_designer->SetModified(true);
        m_designer->ShowRulerTipX(false);
        m_designer->ShowRulerTipY(false);
        Track(false);
        m_guideX = m_guideY = -1;
        update();
    } else if (nm.code == LVN_ENDLABELEDIT) {
        m_designer->SetModified(true);
    }
}

void CMyEdit::SetGuide(int x, int y)
{
    // Zero is kept as the "not this axis" mark instead of being shifted by the margin. With a left
    // margin of 1550, x = 200 gives 155 + 200 = 355; with a top margin of 1500, y = -200 gives
    // -350.
    m_guideX = x != 0 ? m_designer->MarginLeft() / 10 + x : 0;
    m_guideY = y != 0 ? y - m_designer->MarginTop() / 10 : 0;
}

void CMyEdit::Track(bool on)
{
    m_tracking = on;
}

void CMyEdit::ShowGuideLabel()
{
    // Tenths become whole millimetres, truncated: a guide at -350 or at 355 shows 35.
    if (m_guideX == 0)
        m_designer->MoveRulerTipY(-m_guideY / 10);
    else if (m_guideY == 0)
        m_designer->MoveRulerTipX(m_guideX / 10);
}

void CMyEdit::SetRulerLine(Qt::Orientation ruler, int pixel)
{
    (ruler == Qt::Horizontal ? m_rulerLineX : m_rulerLineY) = pixel;
    update();
}

void CMyEdit::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // Ruler lines are already in pixels and don't depend on m_tracking, which belongs to grid
    // border drags.
    if (m_rulerLineX >= 0)
        painter.drawLine(m_rulerLineX, 0, m_rulerLineX, height());
    if (m_rulerLineY >= 0)
        painter.drawLine(0, m_rulerLineY, width(), m_rulerLineY);
    if (!m_tracking || (m_guideX != 0 && m_guideY != 0))
        return;
    const auto px = [this](int tenths) { return DesignerUnits::TenthsToPixels(tenths, logicalDpiX()); };
    const auto py = [this](int tenths) { return DesignerUnits::TenthsToPixels(tenths, logicalDpiY()); };
    // Page coordinates: y grows upwards, so a point below the top is negative.
    if (m_guideX == 0) {
        // At 96 dpi, a guide at -350 gives 356 tenths, so the line lies at pixel 135 and runs from
        // the page's edge to the left margin.
        const int y = py(-(m_guideY - 6));
        painter.drawLine(0, y, px(m_designer->MarginLeft() / 10), y);
    } else {
        const int x = px(m_guideX + 6);
        painter.drawLine(x, 0, x, py(m_designer->MarginTop() / 10));
    }
}

// What is typed is not kept; typing only marks the format edited.
void CMyEdit::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys carry no text, and Enter or Escape carry unprintable text, so they go on to
    // QFrame without marking the format.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        m_designer->SetModified(true);
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}
