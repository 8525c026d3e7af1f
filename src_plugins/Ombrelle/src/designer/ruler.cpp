// The ruler bars on QPainter. Marks and ticks are placed in ruler
// coordinates (pixels along the ruler from the page's left or top edge,
// pixels across it) and turned into widget coordinates by Turn, which the
// vertical bar overrides. The bars scroll with the designer's page, so no
// scroll offset enters the mapping.
#include "ruler.h"

#include "configprintform.h"
#include "myedit.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CRuler::CRuler(bool, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ruler"));
    // A virtual call in a constructor does not reach the derived class, so the horizontal
    // resolution is taken for now. UpdateFromDesigner picks the right axis later.
    m_dpi = logicalDpiX();
    // These offsets stack the parts across the bar: the up part is 8 pixels high and starts at 9,
    // so the box at 17 joins it without a gap. The single mark covers -1 to 6, above both.
    m_group.Secondary().SetCrossPos(9);
    m_group.SetCrossPos(17);
    m_single.SetCrossPos(-1);
    m_end.SetCrossPos(9);
    m_group.Link(&m_single);
    // The cast gives the list one element type, since the group mark is of a derived class. The
    // tab marks get their ruler in Create.
    for (CRulerMark *mark : {static_cast<CRulerMark *>(&m_group), &m_group.Secondary(), &m_single, &m_end})
        mark->SetRuler(this);
}

void CRuler::Create(const QRect &rect)
{
    QRect place = rect;
    if (!IsVertical()) {
        // setLeft keeps the right edge where it is, so the bar widens instead of moving.
        place.setLeft(0);
        place.setRight(place.right() + 1000);
    }
    setGeometry(place);
    for (CRulerTabMark &tab : m_tabs) {
        tab.SetRuler(this);
        tab.SetCrossPos(8);
        // A tab's position is its left edge, while the other marks keep the default and are
        // centred on theirs.
        tab.SetAlignment(CRulerMark::Left);
        tab.SetBounds(0, 100);
    }
    show();
}

int CRuler::TwipsToPixels(int twips) const
{
    // For example, 720 twips at 96 dpi are 48 pixels.
    return qRound(twips * static_cast<double>(m_dpi) / 1440.0);
}

int CRuler::TenthsToPixels(int tenths) const
{
    // An inch has 254 tenths of a millimetre, so 2100 tenths at 96 dpi are 793.7, rounded to 794
    // pixels.
    return qRound(tenths * static_cast<double>(m_dpi) / 254.0);
}

int CRuler::PointerToTwips(const QPoint &widgetPoint) const
{
    // At 96 dpi one pixel is 15 twips, so a pointer 10 pixels along gives 150.
    return Unturn(widgetPoint).x() * 1440 / m_dpi;
}

QRect CRuler::ToWidget(const QRect &rulerRect) const
{
    // The corners are turned one by one, and an override that swaps or mirrors the axes may hand
    // them back in another order. normalized() restores a rectangle with positive width and
    // height.
    return QRect(Turn(rulerRect.left(), rulerRect.top()), Turn(rulerRect.right(), rulerRect.bottom())).normalized();
}

int CRuler::PageStart() const
{
    // mapTo needs the page window to be a descendant of the ruler's parent. Taking off x() turns
    // the parent's coordinates into the bar's own.
    return m_track ? m_track->mapTo(parentWidget(), QPoint(0, 0)).x() - x() : 0;
}

int CRuler::SharedMargin() const
{
    return m_designer ? m_designer->LeftMarginTwips() : 0;
}

void CRuler::TakeSharedMargin(int twips)
{
    if (m_designer)
        m_designer->SetLeftMarginTwips(twips);
}

void CRuler::ShowTip(bool show)
{
    if (m_designer)
        m_designer->ShowRulerTipX(show);
}

void CRuler::MoveTip(int millimetres)
{
    if (m_designer)
        m_designer->MoveRulerTipX(millimetres);
}

void CRuler::UpdateFromDesigner()
{
    // Placing the marks from the designer now would pull the dragged one back to the old margin.
    if (IsDragging())
        return;
    m_dpi = IsVertical() ? logicalDpiY() : logicalDpiX();
    // Tenths of a millimetre through screen pixels into twips.
    m_pageTwips = QSize(TenthsToPixels(m_pageTenths.width()) * 1440 / m_dpi,
                        TenthsToPixels(m_pageTenths.height()) * 1440 / m_dpi);
    m_group.Place(SharedMargin());
    // The single mark is placed by its own call because the group's Place moves its box and up
    // part but not the linked mark.
    m_single.Place(SharedMargin());
    m_end.Place(EndMarkTwips());
    m_zero = PageStart();
    update();
}

void CRuler::DrawMarkShape(QPainter &painter, const QPolygon &outline) const
{
    QPolygon turned;
    for (const QPoint &p : outline)
        turned << Turn(p.x(), p.y());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawPolygon(turned);
}

void CRuler::Line(QPainter &painter, int along1, int across1, int along2, int across2) const
{
    painter.drawLine(Turn(along1, across1), Turn(along2, across2));
}

void CRuler::paintEvent(QPaintEvent *)
{
    // The size is empty until the first UpdateFromDesigner, so nothing is painted before that.
    if (m_pageTwips.isEmpty())
        return;
    QPainter painter(this);
    PaintFace(painter);
    PaintScale(painter);
    PaintNumbers(painter);
    PaintTabTicks(painter);
    for (const CRulerTabMark &tab : m_tabs)
        tab.Draw(painter);
    m_group.Draw(painter);
    m_single.Draw(painter);
    m_end.Draw(painter);
}

// A sunken white band over the page, a raised band past its end.
void CRuler::PaintFace(QPainter &painter)
{
    const QPalette &colours = palette();
    const int length = PageLengthTwips();
    // On the horizontal bar the white band ends 1000 twips before the page does, where
    // EndMarkTwips puts the end mark. A page of 11910 twips at 96 dpi gives w = 727 and e = 794.
    const int band = IsVertical() ? length - static_cast<int>(length * 0.05) : length - 1000;
    const int w = TwipsToPixels(band);
    const int e = TwipsToPixels(length);
    painter.fillRect(ToWidget(QRect(1, 2, w - 2, 12)), colours.color(QPalette::Base));
    painter.setPen(colours.color(QPalette::Dark));
    Line(painter, 1, 2, w - 1, 2);
    Line(painter, 1, 2, 1, 14);
    painter.fillRect(ToWidget(QRect(w + 2, 2, e - w - 3, 12)), colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::Light));
    Line(painter, w + 2, 2, e - 1, 2);
    painter.setPen(colours.color(QPalette::Dark));
    Line(painter, w + 2, 14, e - 1, 14);
}

// A tick every millimetre, a longer one every half centimetre.
void CRuler::PaintScale(QPainter &painter)
{
    painter.setPen(palette().color(QPalette::WindowText));
    int limit = PageLengthTenths();
    // The limit is rounded up to the next half centimetre: 2970 becomes 3000, 2100 stays.
    if (limit % 50 != 0)
        limit += 50 - limit % 50;
    for (int v = 10; v <= limit; v += 10) {
        const int along = TenthsToPixels(v);
        // Whole centimetres are left to PaintNumbers, which puts a figure there.
        if (v % 100 == 0)
            continue;
        if (v % 50 == 0)
            Line(painter, along, TenthsToPixels(23), along, TenthsToPixels(34));
        else
            Line(painter, along, TenthsToPixels(25), along, TenthsToPixels(28));
    }
}

void CRuler::PaintNumbers(QPainter &painter)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(std::max(8, TenthsToPixels(38)));
    font.setWeight(IsVertical() ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font);
    int limit = PageLengthTenths();
    if (limit % 100 != 0)
        limit += 100 - limit % 100;
    // The limit itself is left out: a page of 2100 tenths gets figures 1 to 20, one of 2970 is
    // rounded up to 3000 and ends at 29.
    for (int v = 100, n = 1; v < limit; v += 100, ++n) {
        const QString text = QString::number(n);
        const int along = TenthsToPixels(v);
        QPoint topLeft;
        // Just the corner is turned, not the text, so the figures stay upright on both bars. They
        // are centred on their mark by height on the vertical bar and by width on the horizontal
        // one.
        if (IsVertical())
            topLeft = Turn(along - metrics.height() / 2, TenthsToPixels(n < 10 ? 18 : 10));
        else
            topLeft = Turn(along - metrics.horizontalAdvance(text) / 2, TenthsToPixels(9));
        painter.drawText(QRect(topLeft, metrics.size(0, text)), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

// Small ticks every half inch past the last placed tab.
void CRuler::PaintTabTicks(QPainter &painter)
{
    int largest = 0;
    for (const CRulerTabMark &tab : m_tabs)
        largest = std::max(largest, tab.PosTwips());
    const int end = IsVertical() ? PageLengthTwips() - kMarginLeft - kMarginRight : PageLengthTwips();
    painter.setPen(palette().color(QPalette::Dark));
    // The first tick is the next multiple of 720 strictly past the last tab: 720 with no tab
    // placed, 1440 for a tab at 720 or at 1000.
    for (int t = (largest / 720 + 1) * 720; t < end; t += 720) {
        const int along = TwipsToPixels(t);
        Line(painter, along, 16, along, 18);
    }
}

CRulerMark *CRuler::HitMark(const QPoint &rulerPoint)
{
    if (m_group.HitTest(rulerPoint))
        return &m_group;
    if (m_single.HitTest(rulerPoint))
        return &m_single;
    if (m_end.HitTest(rulerPoint))
        return &m_end;
    for (CRulerTabMark &tab : m_tabs)
        if (tab.HitTest(rulerPoint))
            return &tab;
    // A press that hits no mark takes the first free tab, which is how a new one gets placed. Null
    // comes back when all tabs are in use.
    for (CRulerTabMark &tab : m_tabs)
        if (tab.PosTwips() == 0)
            return &tab;
    return nullptr;
}

void CRuler::SetBounds()
{
    const int maximum = BoundsMaximum();
    // The single mark has to get its bounds before the group, because the group's SetBounds reads
    // them to work out its own room.
    m_single.SetBounds(0, m_end.PosTwips());
    m_group.SetBounds(0, m_end.PosTwips());
    // The end mark may not go left of either margin mark, just as those two may not pass it.
    m_end.SetBounds(std::max(m_group.PosTwips(), m_single.PosTwips()), maximum);
    for (CRulerTabMark &tab : m_tabs)
        tab.SetBounds(0, maximum);
}

void CRuler::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || IsDragging())
        return;
    m_selected = HitMark(Unturn(event->position().toPoint()));
    if (!m_selected)
        return;
    ShowTip(true);
    Track(true);
    // The bounds come before the first move because the move is clamped to them. That move already
    // brings the mark to the pointer, before any dragging.
    SetBounds();
    MoveSelected(event->position().toPoint());
}

void CRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (IsDragging())
        MoveSelected(event->position().toPoint());
}

// The margins go to the designer whichever mark was dragged: an end or tab
// mark hands them over unchanged.
void CRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (!IsDragging())
        return;
    MoveSelected(event->position().toPoint());
    Track(false);
    TakeSharedMargin(m_single.PosTwips());
    // Both margins are read back from the designer, so this must follow TakeSharedMargin to hand
    // over the new value.
    if (m_designer)
        m_designer->SetRulerMargins(m_designer->LeftMarginTwips(), m_designer->TopMarginTwips());
    ShowTip(false);
    // Cleared late on purpose: as long as it is set, UpdateFromDesigner does nothing and cannot
    // put the old margin back before the designer has the new one.
    m_selected = nullptr;
    update();
}

// Steps of 48 twips: one millimetre as the label shows it.
void CRuler::MoveSelected(const QPoint &widgetPoint)
{
    const int t = PointerToTwips(widgetPoint);
    // Adding half a step rounds to the nearest multiple: 100 gives 124 - 28 = 96, and 120 gives
    // 144. The mark's bounds are applied afterwards, so it can still stop between steps.
    const int snapped = t + 24 - ((t + 24) % 48);
    if (m_selected->TrackPosTwips(snapped, OnRuler(widgetPoint))) {
        ShowLine();
        update();
    }
}

void CRuler::Track(bool on)
{
    m_tracking = on;
    ShowLine();
}

// The dotted line across the page and the label, for a position other than 0.
void CRuler::ShowLine()
{
    const int pos = m_selected ? m_selected->PosTwips() : 0;
    const bool shown = m_tracking && pos != 0;
    // The page is told even when nothing is to be shown: -1 then replaces the pixel position, so a
    // line drawn earlier does not stay.
    if (m_track)
        m_track->SetRulerLine(IsVertical() ? Qt::Vertical : Qt::Horizontal, shown ? TwipsToPixels(pos) : -1);
    // 48 twips give 1200 / 120 = 10 and then 1, while 480 give 10. The division by 120 drops the
    // remainder before the one by 10.
    if (shown)
        MoveTip(((pos * 25) / 120) / 10);
}
