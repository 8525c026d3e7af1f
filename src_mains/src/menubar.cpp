/*
 * Manages three kinds of items in one bar: group tabs, the buttons of the current group, and pane
 * tabs with their windows at the right end. m_currentGroup decides which buttons get a rectangle,
 * and m_scroll shifts them when they do not fit. Changes to either are followed by arrange(),
 * whose rectangles serve painting, hovering and ItemRect alike. A press refreshes the hover state,
 * then tries buttons, group tabs, pane tabs and scroll marks in that order. Logout removes
 * everything but the permanent groups.
 */
#include "menubar.h"

#include "barstyle.h"

#include <QMouseEvent>
#include <QPainter>

using namespace BarStyle;

namespace {

constexpr int kPictureSize = 32;
constexpr int kPaneIconSize = 17;
constexpr int kScrollStep = 40;

} // namespace

CMenuBar::CMenuBar(int height, QWidget *parent)
    : CSizeBar(Dock::Top, height, parent)
{
}

uint8_t CMenuBar::AddPage(const PAGE_ITEM &item, int kind, bool permanent)
{
    Page page = BarPage::FromPageItem(item, this);
    // A window added gets the height it asks for: the bar grows (the user may
    // drag it back), so a module's panel is not cut at the default height.
    if (item.window) {
        // A window with a minimum height of 100 needs 142 as a group and 138 as a pane. The bar is
        // only ever made taller here, not lower.
        const int margins = kind == KindGroup ? kGroupAreaMargins : kPaneAreaMargins;
        if (const int needed = item.window->minimumHeight() + margins; needed > thickness())
            setThickness(needed);
    }
    if (item.icon)
        page.icon = *item.icon;
    page.permanent = permanent;
    if (kind == KindGroup) {
        page.number = ++m_groupCounter;
        if (page.active)
            m_currentGroup = page.number;
        m_groups.Append(std::move(page));
    } else {
        // The pane takes ownership of the picture, so the caller must have made it with new and
        // must not delete it.
        page.ownedIcon.reset(item.icon);
        m_panes.Append(std::move(page));
    }
    layoutWindows();
    update();
    // Panes have no number; 0 cannot be mistaken for a group, since those count from 1.
    return kind == KindGroup ? m_groupCounter : 0;
}

bool CMenuBar::ShowPage(const QString *caption, QWidget *window)
{
    // Panes are looked up by window alone, hence the null caption.
    if (m_groups.FindActive(caption, window) || m_panes.FindActive(nullptr, window))
        return true;
    if (Page *group = m_groups.Find(caption, window)) {
        m_groups.BringToFront(*group);
        m_currentGroup = group->number;
    } else if (Page *pane = m_panes.Find(nullptr, window)) {
        m_panes.BringToFront(*pane);
    } else {
        return false;
    }
    // A different current group means a different set of buttons, so their rectangles have to be
    // worked out again before the repaint.
    arrange();
    update();
    return true;
}

void CMenuBar::AddButton(const NAV_ITEM &item)
{
    m_buttons.push_back(BarButton::FromNavItem(item));
    arrange();
    update();
}

void CMenuBar::RemovePluginItems()
{
    std::vector<Page> &groups = m_groups.pages();
    for (auto it = groups.begin(); it != groups.end();) {
        if (it->permanent) {
            ++it;
            continue;
        }
        // Hides the group's window before the page that refers to it is erased.
        it->show(false);
        it = groups.erase(it);
        // Gives the number back: with six permanent groups and three from modules the counter
        // drops from 9 to 6, and the next login starts at 7 again.
        --m_groupCounter;
    }
    m_buttons.clear();
    m_panes.RemoveAll();
    arrange();
    update();
}

// A group with neither a window nor a button gets no tab, so a permanent host group stays out of
// sight until something is put into it.
bool CMenuBar::groupShown(const Page &group) const
{
    if (group.window)
        return true;
    for (const Button &button : m_buttons)
        if (button.group == group.number)
            return true;
    return false;
}

void CMenuBar::arrange()
{
    arrangeGroupTabs();
    arrangeButtons();
    arrangePaneTabs();
}

void CMenuBar::arrangeGroupTabs()
{
    const QFontMetrics fm(font());
    int x = 20;
    for (Page &group : m_groups.pages()) {
        group.rect = QRect();
        // Skipped before x moves on, so a hidden group leaves no gap between the tabs.
        if (!groupShown(group))
            continue;
        const int w = fm.horizontalAdvance(group.caption);
        if (x <= bandRight())
            group.rect = Edges(x, 5, x + w, 27);
        x += w + 30;
    }
}

void CMenuBar::arrangeButtons()
{
    const QFontMetrics fm(font());
    // The offset is zero or negative: at -40 the row starts at -38 and the first button's left
    // edge is at -28.
    int x = 2 + m_scroll;
    bool overflow = false;
    for (Button &button : m_buttons) {
        // Clears what an earlier layout left, so buttons of other groups have no area to be
        // hovered or clicked in.
        button.rect = QRect();
        if (button.group != m_currentGroup)
            continue;
        if (button.command == 0) {
            button.rect = Edges(x, 40, x, 85);   // a line that takes no width
            continue;
        }
        const int left = x + 10;
        // At least as wide as the picture; a longer text widens the button.
        const int w = qMax(kPictureSize, fm.horizontalAdvance(button.text));
        x = left + w;
        if (x > bandRight())
            overflow = true;
        // A button cut off by the band's end still gets its full rectangle; painting clips it. One
        // that begins beyond the end gets none.
        if (left <= bandRight())
            button.rect = Edges(left, 35, x, 90);
    }
    const int w = width();
    // Each mark exists only while there is something to scroll to, and an empty rectangle also
    // makes it unclickable.
    m_scrollRight = overflow ? Edges(w - 238, 86, w - 218, 106) : QRect();
    m_scrollLeft = m_scroll < 0 ? Edges(10, 86, 30, 106) : QRect();
}

void CMenuBar::arrangePaneTabs()
{
    const int w = width();
    int i = 0;
    for (Page &pane : m_panes.pages()) {
        // Counted from the right edge: in a bar 1000 wide the first pane's tab spans 972 to 988
        // and the second 944 to 960.
        pane.rect = Edges(w - 28 - 28 * i, 5, w - 12 - 28 * i, 27);
        ++i;
    }
}

void CMenuBar::layoutWindows()
{
    const int w = width();
    const int h = height();
    const QRect paneArea = Edges(w - 214, 33, w - 4, h - 3).adjusted(1, 1, -1, -1);
    const QRect groupArea = Edges(6, 34, w - 219, h - 8);
    for (const Page &pane : m_panes.pages())
        if (pane.window)
            pane.window->setGeometry(paneArea);
    for (const Page &group : m_groups.pages())
        if (group.window)
            group.window->setGeometry(groupArea);
    arrange();
}

// Returns true when the point lies on a tab or a scroll mark (hand cursor).
bool CMenuBar::updateHover(const QPoint &pos)
{
    arrange();
    if (BarButton::UpdateHover(m_buttons, pos))
        update();
    // Both calls are made before the results are combined; inside the || below, a hit on a group
    // tab would skip the panes and leave their hover state stale.
    const bool onGroupTab = m_groups.UpdateHover(pos);
    const bool onPaneTab = m_panes.UpdateHover(pos);
    return onGroupTab || onPaneTab || m_scrollRight.contains(pos) || m_scrollLeft.contains(pos);
}

void CMenuBar::barMouseMove(QMouseEvent *event)
{
    setCursor(updateHover(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CMenuBar::leaveEvent(QEvent *event)
{
    updateHover(QPoint(-1, -1));
    CSizeBar::leaveEvent(event);
}

void CMenuBar::barMousePress(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    updateHover(pos);
    if (BarButton::ClickHovered(m_buttons))
        return;
    if (Page *group = m_groups.Hovered()) {
        m_groups.ActivateOnly(*group);
        m_currentGroup = group->number;
        // The offset belonged to the previous group's buttons, so the new group starts at its
        // first button.
        m_scroll = 0;
    } else if (Page *pane = m_panes.Hovered()) {
        m_panes.ActivateOnly(*pane);
    } else if (m_scrollRight.contains(pos)) {
        // Needs no limit of its own: the mark is gone as soon as the last button fits.
        m_scroll -= kScrollStep;
    } else if (m_scrollLeft.contains(pos)) {
        // Capped at 0, so the first button cannot move right of its starting place.
        m_scroll = qMin(0, m_scroll + kScrollStep);
    } else {
        return;
    }
    arrange();
    update();
}

void CMenuBar::paintEvent(QPaintEvent *)
{
    arrange();
    QPainter p(this);
    const int w = width();
    const int h = height();
    DrawBarBackground(p, rect(), splitterRect());
    DrawPanel(p, Edges(4, 27, w - 218, h - 6), Border(), PanelFill());
    DrawPanel(p, Edges(w - 214, 27, w - 4, h - 6), Border(), PanelFill());
    p.save();
    // Keeps scrolled and cut-off buttons inside the band. The clip is lifted before the pane tabs
    // are painted, as they lie to the right of it.
    p.setClipRect(Edges(10, 0, bandRight(), h));
    paintGroupTabs(p);
    paintButtons(p);
    paintScrollMarks(p);
    p.restore();
    paintPaneTabs(p);
}

void CMenuBar::paintGroupTabs(QPainter &p)
{
    for (const Page &group : m_groups.pages())
        DrawCaptionTab(p, group.rect, group.caption, group.active, true);
}

void CMenuBar::paintButtons(QPainter &p)
{
    for (const Button &button : m_buttons) {
        if (button.group != m_currentGroup || button.rect.isNull())
            continue;
        if (button.command == 0) {
            p.setPen(Border());
            p.drawLine(button.rect.left(), 40, button.rect.left(), 85);
            continue;
        }
        if (button.hover)
            DrawPanel(p, button.rect.adjusted(-3, 0, 3, 0), HoverBorder(), HoverFill());
        // The 1 makes up for QRect::center() rounding down: a button 32 wide at 12 has its centre
        // at 27, and 27 - 16 + 1 puts the picture at 12 again.
        const int pictureLeft = button.rect.center().x() - kPictureSize / 2 + 1;
        if (button.bitmap)
            DrawPicture(p, QRect(pictureLeft, button.rect.top() + 2, kPictureSize, kPictureSize), *button.bitmap);
        p.setPen(Qt::black);
        const QRect textRect(button.rect.left() - 10, button.rect.top() + kPictureSize + 4,
                             button.rect.width() + 20, button.rect.height() - kPictureSize - 4);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, button.text);
    }
}

void CMenuBar::paintScrollMarks(QPainter &p)
{
    p.setPen(Border());
    if (!m_scrollRight.isNull()) {
        // drawRect() outlines one pixel beyond the rectangle's size, so it is shrunk to stay
        // within the clickable area.
        const QRect r = m_scrollRight.adjusted(0, 0, -1, -1);
        p.drawRect(r);
        const QPoint c = r.center();
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({c + QPoint(-3, -5), c + QPoint(3, 0), c + QPoint(-3, 5)}));
        p.setBrush(Qt::NoBrush);
    }
    if (!m_scrollLeft.isNull()) {
        p.setPen(Qt::black);
        p.drawText(m_scrollLeft, Qt::AlignCenter, QStringLiteral("<<"));
    }
}

void CMenuBar::paintPaneTabs(QPainter &p)
{
    for (const Page &pane : m_panes.pages()) {
        if (pane.active)
            DrawOpenTab(p, pane.rect.adjusted(-5, -1, 5, 1), true);
        const QRect iconRect(pane.rect.center().x() - kPaneIconSize / 2, pane.rect.top() + 2, kPaneIconSize,
                             kPaneIconSize);
        DrawPicture(p, iconRect, pane.icon);
    }
}

QRect CMenuBar::ItemRect(const QString &label)
{
    arrange();
    // Cut to the same band that paintEvent clips to; a button scrolled wholly out of it comes out
    // empty and the search goes on with the tabs.
    QRect rect = BarButton::ShownRect(m_buttons, label).intersected(Edges(10, 0, bandRight(), height()));
    if (rect.isEmpty())
        rect = m_groups.ShownRect(label);
    if (rect.isEmpty())
        rect = m_panes.ShownRect(label);
    return rect;
}

QRect CMenuBar::PaneTabRect(QWidget *window)
{
    arrange();
    const Page *pane = window ? m_panes.Find(nullptr, window) : nullptr;
    return pane ? pane->rect : QRect();
}
