/*
 * Keeps a row of tabs that stand for views it does not own, and turns clicks into requests.
 * arrange() gives each tab its rectangle, and painting, tooltips and mouse handling all work from
 * those rectangles, a null one meaning the tab is not displayed. Pressing a close mark only emits
 * closeRequested; the tab stays until RemoveTab is called. Pressing a tab selects it here first
 * and then emits activateRequested.
 */
#include "viewbar.h"

#include "barstyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

using namespace BarStyle;

namespace {

constexpr int kWideTab = 100;
constexpr int kNarrowTab = 60;
constexpr int kTabTop = 5;
constexpr int kTabHeight = 24;
constexpr int kTitleMargin = 6;
constexpr int kTitleAfterTick = 25;
constexpr int kCloseMarkRoom = 18;
const QColor kOtherTabText(100, 100, 255);

QFont TabFont(const QFont &base, bool current)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setWeight(current ? QFont::Bold : QFont::Normal);
    return f;
}

} // namespace

CViewBar::CViewBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CViewBar::AddTab(QWidget *view, const QString &title, bool tickBox)
{
    // The new tab becomes the only active one; no activateRequested is sent for it.
    for (Tab &tab : m_tabs)
        tab.active = false;
    Tab tab;
    tab.view = view;
    tab.title = title;
    tab.active = true;
    tab.tickBox = tickBox;
    m_tabs.push_back(tab);
    arrange();
    update();
}

void CViewBar::SelectTab(QWidget *view)
{
    // A view without a tab leaves no tab active.
    for (Tab &tab : m_tabs)
        tab.active = tab.view == view;
    update();
}

void CViewBar::ListCheckedViews(VIEW_LIST *list) const
{
    if (!list)
        return;
    // Appends in tab order and does not clear what the list already holds.
    for (const Tab &tab : m_tabs)
        if (tab.tickBox && tab.ticked)
            list->push_back(tab.view);
}

void CViewBar::RemoveAll()
{
    m_tabs.clear();
    update();
}

void CViewBar::RemoveTab(QWidget *view)
{
    // Compares pointers only and never touches the view, so it works even while the view is being
    // destroyed.
    std::erase_if(m_tabs, [view](const Tab &tab) { return tab.view == view; });
    arrange();
    update();
}

// Wide enough for the title in bold (the current tab's font) beside the
// tick box and the close mark, never narrower than a plain tab.
int CViewBar::naturalWidth(const Tab &tab) const
{
    const QFontMetrics bold(TabFont(font(), true));
    // A tick box tab adds 25 + 18 = 43 pixels: a bold title of 80 gives 123, while one of 40 gives
    // 83 and is raised to 100.
    const int decorations = (tab.tickBox ? kTitleAfterTick : kTitleMargin) + kCloseMarkRoom;
    return std::max(kWideTab, bold.horizontalAdvance(tab.title) + decorations);
}

QRect CViewBar::closeMarkOf(const QRect &tab)
{
    // For a tab at x 0 and 100 wide, the mark covers x 85 to 94.
    return QRect(tab.right() + 1 - 15, tab.top() + 3, 10, 10);
}

// Every tab at its natural width when all fit; else an equal share each (not
// below a narrow tab, nor above its own need), and those past the bar's end
// get no place.
void CViewBar::arrange()
{
    int total = 0;
    for (const Tab &tab : m_tabs)
        total += naturalWidth(tab);
    const bool fits = total <= width();
    // With a bar of 300 and four tabs that need 100 each, the share is 75 and they start at 0, 75,
    // 150 and 225. Ten such tabs would get 30, which is raised to 60, so the row overruns and the
    // last ones get no place. The empty check avoids a division by zero.
    const int share = m_tabs.empty() ? 0 : std::max(kNarrowTab, width() / static_cast<int>(m_tabs.size()));
    int x = 0;
    bool beyond = false;
    for (Tab &tab : m_tabs) {
        const int w = fits ? naturalWidth(tab) : std::min(naturalWidth(tab), share);
        beyond = beyond || x > width();
        tab.rect = beyond ? QRect() : QRect(x, kTabTop, w, kTabHeight);
        x += w;
    }
}

bool CViewBar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint pos = static_cast<QHelpEvent *>(event)->pos();
    for (const Tab &tab : m_tabs) {
        if (tab.rect.contains(pos)) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tab.title, this);
            return true;
        }
    }
    // Over no tab, a tooltip still showing from an earlier tab is removed.
    QToolTip::hideText();
    event->ignore();
    return true;
}

void CViewBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void CViewBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    for (Tab &tab : m_tabs) {
        if (!tab.active)
            continue;
        const bool hover = !tab.rect.isNull() && closeMarkOf(tab.rect).contains(pos);
        if (hover != tab.closeHover) {
            tab.closeHover = hover;
            update();
        }
    }
}

void CViewBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // The hit test needs rectangles that match the present titles, font and width.
    arrange();
    for (Tab &tab : m_tabs) {
        // Checked before the tab bodies, because the mark lies inside its tab and would otherwise
        // count as a plain selection.
        if (tab.active && !tab.rect.isNull() && closeMarkOf(tab.rect).contains(pos)) {
            // The pointer is copied and the loop left right after the signal, since a receiver
            // that calls RemoveTab erases from m_tabs and invalidates the tab reference.
            QWidget *view = tab.view;
            emit closeRequested(view);   // the tab goes with the view
            return;
        }
    }
    for (Tab &tab : m_tabs) {
        if (!tab.rect.contains(pos))
            continue;
        // The left 23 pixels only toggle the tick and do not activate the view: on a tab at x 100,
        // a press at 122 toggles and one at 123 selects.
        if (tab.tickBox && pos.x() - tab.rect.left() < kTickZone) {
            tab.ticked = !tab.ticked;
            update();
            return;
        }
        // Copied for the same reason as above: the receiver may change m_tabs.
        QWidget *view = tab.view;
        SelectTab(view);
        emit activateRequested(view);
        return;
    }
}

void CViewBar::paintEvent(QPaintEvent *)
{
    // Natural widths depend on the font, which can change without a resize or a new tab.
    arrange();
    QPainter p(this);
    const QPalette &pal = palette();
    const int w = width();
    const int h = height();
    p.fillRect(rect(), Background());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, 0, w, 0);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, 1, w, 1);
    // Tabs cover rows 5 to 28 and this strip starts at row 29, so the active tab, filled in the
    // same colour, joins it.
    p.fillRect(QRect(0, h - 3, w, 3), pal.color(QPalette::Button));
    p.drawLine(0, h - 3, w, h - 3);
    for (const Tab &tab : m_tabs)
        if (!tab.rect.isNull())
            paintTab(p, tab);
}

void CViewBar::paintTab(QPainter &p, const Tab &tab)
{
    const QPalette &pal = palette();
    const QRect r = tab.rect;
    QRect titleRect = r.adjusted(0, 2, 0, 0);
    if (tab.active) {
        p.fillRect(r, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(r.topRight(), r.bottomRight());
        const QRect mark = closeMarkOf(r);
        if (tab.closeHover) {
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(mark.topLeft(), mark.topRight());
            p.drawLine(mark.topLeft(), mark.bottomLeft());
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(mark.bottomLeft(), mark.bottomRight());
            p.drawLine(mark.topRight(), mark.bottomRight());
        }
        p.setPen(Qt::black);
        const QRect cross = mark.adjusted(2, 2, -2, -2);
        p.drawLine(cross.topLeft(), cross.bottomRight());
        p.drawLine(cross.topRight(), cross.bottomLeft());
        titleRect.setRight(mark.left() - 1);
    } else {
        p.setPen(Qt::gray);
        // An inactive tab gets only a short separator at its left, from row 7 to row 21.
        p.drawLine(r.left(), r.top() + 2, r.left(), r.bottom() + 1 - 8);
    }
    if (tab.tickBox) {
        QStyleOptionButton box;
        box.rect = QRect(r.left() + 3, r.top() + 2, 15, 15);
        box.state = QStyle::State_Enabled | (tab.ticked ? QStyle::State_On : QStyle::State_Off);
        if (tab.active)
            box.state |= QStyle::State_MouseOver;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        // Moves the left edge only, so the right limit set for the close mark stays.
        titleRect.setLeft(r.left() + kTitleAfterTick);
    }
    // The font must be set before the title is shortened, because fontMetrics() measures with the
    // painter's current font.
    p.setFont(TabFont(font(), tab.active));
    p.setPen(tab.active ? pal.color(QPalette::ButtonText) : kOtherTabText);
    const QString shown = p.fontMetrics().elidedText(tab.title, Qt::ElideRight, titleRect.width());
    p.drawText(titleRect, (tab.tickBox ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
