/*
 * Keeps the buttons and module pages of the left work area, places them, paints them and answers
 * the mouse. Adding, painting, hovering and ItemRect all go through arrange(), which recomputes
 * the rectangles that hit testing and drawing share. A mouse press first refreshes the hover state
 * and then acts on whatever is hovered, so no separate hit test exists for clicks. Page windows
 * themselves are placed only by layoutWindows().
 */
#include "leftbar.h"

#include "barstyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using namespace BarStyle;

namespace {

constexpr int kLeftBarPictureSize = 16;

} // namespace

CLeftBar::CLeftBar(int width, QWidget *parent)
    : CSizeBar(Dock::Left, width, parent)
{
}

uint8_t CLeftBar::AddPage(const PAGE_ITEM &item)
{
    Page page = BarPage::FromPageItem(item, this);
    // Numbers start at 1, so 0 in m_currentPage means no page has been made current yet.
    page.number = ++m_pageCounter;
    if (page.active)
        m_currentPage = page.number;
    m_pages.Append(std::move(page));
    // Places the new page's window and ends in arrange(), which gives the new tab its rectangle.
    layoutWindows();
    update();
    return m_pageCounter;
}

bool CLeftBar::ShowPage(const QString *caption, QWidget *window)
{
    // A page that is already active needs no reordering and no repaint, yet still counts as found.
    if (m_pages.FindActive(caption, window))
        return true;
    Page *page = m_pages.Find(caption, window);
    if (!page)
        return false;
    m_pages.BringToFront(*page);
    m_currentPage = page->number;
    update();
    return true;
}

void CLeftBar::AddButton(const NAV_ITEM &item)
{
    m_buttons.push_back(BarButton::FromNavItem(item));
    arrange();
    update();
}

void CLeftBar::RemoveAll()
{
    // Must come before the list is emptied, because the number of pages is what is taken off the
    // counter.
    m_pageCounter = static_cast<uint8_t>(m_pageCounter - m_pages.pages().size());
    m_pages.RemoveAll();
    m_buttons.clear();
    QToolTip::hideText();
    update();
}

void CLeftBar::arrange()
{
    const int w = width();
    const int h = height();
    const QFontMetrics fm(font());
    // Tabs start at 20 with gaps of 30: if the first caption is 50 wide, its tab spans 20 to 70
    // and the next begins at 100.
    int x = 20;
    for (Page &page : m_pages.pages()) {
        const int tw = fm.horizontalAdvance(page.caption);
        // A tab that would begin beyond the bar gets a null rectangle; one that begins inside
        // keeps its full width.
        page.rect = x <= w ? Edges(x, h - 27, x + tw, h - 5) : QRect();
        x += tw + 30;
    }
    x = 10;
    for (Button &button : m_buttons) {
        if (button.command == 0) {
            button.rect = Edges(x, 13, x, 23);   // a line that takes no width
            continue;
        }
        // Each picture has 6 pixels before it: the first button spans 16 to 32, the second begins
        // at 38. A separator leaves x as it is.
        const int left = x + 6;
        x = left + kLeftBarPictureSize;
        button.rect = left <= w ? Edges(left, 8, x, 28) : QRect();
    }
}

void CLeftBar::layoutWindows()
{
    // The same frame that paintEvent draws as the lower panel, shrunk by one pixel on each side so
    // that the page window does not cover the border.
    const QRect area = Edges(4, 39, width() - 8, height() - 27).adjusted(1, 1, -1, -1);
    for (const Page &page : m_pages.pages())
        if (page.window)
            page.window->setGeometry(area);
    arrange();
}

// Returns true when the point lies on a page tab (hand cursor).
bool CLeftBar::updateHover(const QPoint &pos)
{
    arrange();
    if (BarButton::UpdateHover(m_buttons, pos))
        update(0, 0, width(), 34);
    return m_pages.UpdateHover(pos);
}

void CLeftBar::showTooltip(const QPoint &pos)
{
    for (const Button &button : m_buttons) {
        if (button.hover) {
            QToolTip::showText(mapToGlobal(pos) + QPoint(0, 20), button.tooltip, this);
            return;
        }
    }
    QToolTip::hideText();
}

void CLeftBar::barMouseMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    setCursor(updateHover(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    showTooltip(pos);
}

void CLeftBar::leaveEvent(QEvent *event)
{
    // A point outside the bar matches no item and so clears the hover state.
    updateHover(QPoint(-1, -1));
    QToolTip::hideText();
    CSizeBar::leaveEvent(event);
}

void CLeftBar::barMousePress(QMouseEvent *event)
{
    updateHover(event->position().toPoint());
    // Buttons are tried first; a tab is looked at only when no button took the click.
    if (BarButton::ClickHovered(m_buttons))
        return;
    if (Page *page = m_pages.Hovered()) {
        m_pages.ActivateOnly(*page);
        m_currentPage = page->number;
        update();
    }
}

void CLeftBar::paintEvent(QPaintEvent *)
{
    arrange();
    QPainter p(this);
    const int w = width();
    const int h = height();
    DrawBarBackground(p, rect(), splitterRect());
    DrawPanel(p, Edges(4, 4, w - 8, 34), Border(), PanelFill());
    DrawPanel(p, Edges(4, 39, w - 8, h - 27), Border(), PanelFill());
    paintPageTabs(p);
    paintButtons(p);
}

void CLeftBar::paintPageTabs(QPainter &p)
{
    for (const Page &page : m_pages.pages())
        DrawCaptionTab(p, page.rect, page.caption, page.active, false);
}

void CLeftBar::paintButtons(QPainter &p)
{
    for (const Button &button : m_buttons) {
        if (button.command == 0) {
            p.setPen(Border());
            p.drawLine(button.rect.left(), 13, button.rect.left(), 23);
            continue;
        }
        if (button.rect.isNull())
            continue;
        if (button.hover)
            DrawPanel(p, button.rect.adjusted(-3, 0, 3, 2), HoverBorder(), HoverFill());
        if (button.bitmap)
            DrawPicture(p, QRect(button.rect.left(), button.rect.top() + 2, kLeftBarPictureSize, kLeftBarPictureSize),
                        *button.bitmap);
    }
}

QRect CLeftBar::ItemRect(const QString &label)
{
    arrange();
    const QRect rect = BarButton::ShownRect(m_buttons, label);
    return rect.isEmpty() ? m_pages.ShownRect(label) : rect;
}
