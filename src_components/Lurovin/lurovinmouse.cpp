// What the chart does with the mouse and keys: header links, row names,
// dragging and resizing blocks, dropping a tab to propose a block, double
// clicks, the working-time question, the owner's notices at each step, and
// cut, copy, paste and clear through one clipboard for the whole process.
#include "lurovin.h"
#include "messagebox.h"
#include "mytracker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAbstractSlider>
#include <QMouseEvent>
#include <QToolTip>

namespace {

// Entries are detached copies, so later edits to a chart's blocks don't alter them. Cut and copy
// replace the content, and paste leaves it in place so it can be repeated.
BookingItemList g_itemClipboard;

// Duplicates the whole block, id included, and forces only the selected mark. It serves both
// directions, into the clipboard and out of it, so pasted blocks arrive selected.
BookingItemPtr PasteGraph(const _BOOKING_ITEM &source)
{
    auto copy = std::make_shared<_BOOKING_ITEM>(source);
    copy->selected = 1;
    return copy;
}

} // namespace

// Shorthand for notices that need no old row or times. The item may be null, as it is for a row
// click, and the owner's reply is passed back.
int CLurovin::SendMessageToParent(const BookingItemPtr &item, int code, const QString &rowId)
{
    LUROVIN_NOTIFY notify;
    notify.code = code;
    notify.rowId = rowId;
    return SendNotify(item, notify);
}

int CLurovin::SendNotify(const BookingItemPtr &item, LUROVIN_NOTIFY &notify)
{
    // An explicitly set owner wins; otherwise the parent widget serves if it implements the
    // interface. With neither, the result is 0, which callers take as consent, since a nonzero
    // reply vetoes a new, changed or deleted block.
    ILurovinOwner *owner = m_owner ? m_owner : dynamic_cast<ILurovinOwner *>(parentWidget());
    if (!owner)
        return 0;
    // Held here so that the owner's item outlives anything its reply triggers.
    const BookingItemPtr hold = item;
    notify.chart = this;
    notify.idFrom = m_controlId;
    notify.item = hold.get();
    return owner->OnLurovinNotify(notify);
}

// Returns the first match in m_items order, or null. The time test keeps a block outside the
// visible span from matching through its stored rect; one that ends exactly at the span's start
// still counts.
BookingItemPtr CLurovin::HitItem(const QPoint &pt)
{
    QDateTime from, to;
    GetVisibleTimeScope(from, to);
    for (const BookingItemPtr &item : std::as_const(m_items))
        if (item->begin < to && item->end >= from && item->rect.contains(pt))
            return item;
    return {};
}

// Gives the index into m_rows, or -1 when the point is not on a name. The week view has no
// clickable names, so it always yields -1.
int CLurovin::HitNameCell(const QPoint &pt)
{
    if ((m_properties & LUROVIN_WEEK_VIEW) || m_rows.isEmpty() || pt.y() < m_fixedRowHeight
        || pt.x() >= m_fixedColumnWidth)
        return -1;
    const int r = GetRowIndex(pt.y());
    if (r < 0)
        return -1;
    // Leaves a 10 pixel margin on either side: with a fixed column of 100 the rect starts at x 10
    // and is 80 wide. The same margin is cut from top and bottom below.
    QRect rc(10, 0, m_fixedColumnWidth - 20, 0);
    if (!GetRowRect(rc, m_rows[r].id))
        return -1;
    return rc.adjusted(0, 10, 0, -10).contains(pt) ? r : -1;
}

int CLurovin::HitTab(const QPoint &pt) const
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].rect.contains(pt))
            return i;
    return -1;
}

// Asks whether to go on although the chosen time range contains invalid time. Any answer other
// than Ok counts as no.
bool CLurovin::AskInvalidTime() const
{
    return ShowMessageBox(QStringLiteral("所选时间范围含有无效时间，您确实要继续吗？"),
                          QApplication::applicationName(), QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Question)
           == QMessageBox::Ok;
}

void CLurovin::UpdateCursor(const QPoint &pt)
{
    if (m_todayRect.contains(pt) || m_prevRect.contains(pt) || m_nextRect.contains(pt)
        || HitNameCell(pt) >= 0 || HitTab(pt) >= 0) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (const BookingItemPtr item = HitItem(pt)) {
        const int hit = CMyTracker(item->rect, m_zoomStep).HitTest(pt);
        viewport()->setCursor(hit == CMyTracker::HitInside ? Qt::SizeAllCursor : Qt::SizeHorCursor);
        // Hovering makes the block current without selecting it, and this must precede
        // TooltipText(), which takes no argument to say which block is meant.
        m_current = item;
        QToolTip::showText(viewport()->mapToGlobal(item->rect.bottomRight() + QPoint(3, 3)), TooltipText(),
                           viewport());
        return;
    }
    QToolTip::hideText();
    viewport()->unsetCursor();
}

void CLurovin::mousePressEvent(QMouseEvent *event)
{
    // A press during a running drag goes to the base class, so m_drag is not replaced halfway.
    if (event->button() != Qt::LeftButton || m_drag) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus();
    const QPoint pt = event->position().toPoint();
    if (m_todayRect.contains(pt)) {
        Goto(QDate::currentDate());
        return;
    }
    if (const int r = HitNameCell(pt); r >= 0) {
        SendMessageToParent(nullptr, LUROVIN_ROW_CLICK, m_rows[r].id);
        return;
    }
    if (m_prevRect.contains(pt) || m_nextRect.contains(pt)) {
        QDateTime from, to;
        GetVisibleTimeScope(from, to);
        // The arrows page by a whole view: from the 10th, the previous arrow leads to the 3rd in
        // the week view and to the 9th otherwise.
        const int days = (m_properties & LUROVIN_WEEK_VIEW) ? 7 : 1;
        Goto(from.date().addDays(m_prevRect.contains(pt) ? -days : days));
        return;
    }
    if (const BookingItemPtr item = HitItem(pt)) {
        CMyTracker tracker(item->rect, m_zoomStep);
        // When the tracker declines to start a drag, the press is reported as a plain click at
        // once, because no release handling will follow for it.
        if (!tracker.Begin(pt)) {
            SendMessageToParent(item, LUROVIN_ITEM_CLICK);
            return;
        }
        if (m_current)
            m_current->selected = 0;
        m_current = item;
        item->selected = 1;
        // Working copies that OnTrackerChanged moves along with the mouse. The block's own times
        // stay untouched until the release.
        m_trackBegin = item->begin;
        m_trackEnd = item->end;
        // A block drag carries the item and tab -1, a tab drag a null item and the tab's index.
        // The move, release and Escape handlers tell them apart by the item alone.
        m_drag.reset(new CLurovinDrag{tracker, item, -1});
        return;
    }
    if (const int tab = HitTab(pt); tab >= 0) {
        CMyTracker tracker(m_tabs[tab].rect, -1);
        if (tracker.Begin(pt))
            m_drag.reset(new CLurovinDrag{tracker, nullptr, tab});
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CLurovin::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (!m_drag) {
        UpdateCursor(pt);
        return;
    }
    const QRect old = m_drag->tracker.Rect();
    const QRect now = m_drag->tracker.Track(pt);
    if (m_drag->item && now != old)
        OnTrackerChanged(now, old);
    // Only the tracker moved: the kept frame is copied again where it was
    // and where it is, not the whole window.
    viewport()->update(QRegion(old) + now);
}

void CLurovin::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drag || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Feeds in the release position first, so the result doesn't depend on a move event having
    // arrived for that exact point.
    m_drag->tracker.Track(event->position().toPoint());
    if (m_drag->item)
        FinishTrackingGraph();
    else
        FinishTrackingTab();
}

void CLurovin::FinishTrackingGraph()
{
    // Takes the drag out of the member before any notice or message box runs, so events handled
    // meanwhile see no drag. The local pointer keeps the tracker alive for the reference below.
    const std::unique_ptr<CLurovinDrag> drag = std::move(m_drag);
    const BookingItemPtr item = drag->item;
    const CMyTracker &tracker = drag->tracker;
    auto click = [&] { SendMessageToParent(item, LUROVIN_ITEM_CLICK); };
    item->selected = 0;
    Redraw();
    if (!tracker.Changed()) {
        click();
        return;
    }
    // An arrived block keeps its place and times, and after a real drag it sends no click either.
    if (item->flags & ITEM_ARRIVED)
        return;
    const QRect nr = tracker.Rect();
    const int r = GetRowIndex(nr.top());
    // Dropping a block outside the rows means deleting it. The owner can refuse, and then the
    // block stays as it was.
    if (r < 0) {
        if (DeleteGraph(item) && m_current == item)
            m_current.reset();
        return;
    }
    const QString oldRow = item->rowId;
    const QDateTime oldBegin = item->begin, oldEnd = item->end;
    const int hit = tracker.HitCode();
    if (hit == CMyTracker::HitInside || hit == CMyTracker::HitLeft) {
        QDateTime nb = GetDT(nr.left(), nr.top());
        // At this zoom step the drop picks only the day and the time of day is kept: a block at
        // 09:30 on the 4th dropped on the 7th begins at 09:30 on the 7th.
        if (m_zoomStep == 3)
            nb = QDateTime(nb.date(), item->begin.time(), Qt::UTC);
        if (!IsDTValid(nb, r) && !AskInvalidTime()) {
            click();
            return;
        }
        // The end must be set before the begin, since the length is read from the old begin: 09:00
        // to 10:30 moved to 13:00 ends at 14:30. In the other order the length would come out
        // negative.
        if (hit == CMyTracker::HitInside)
            item->end = nb.addSecs(item->begin.secsTo(item->end));
        item->begin = nb;
    } else {
        // QRect::right() is the last pixel inside, so the edge itself is one further: left 100 and
        // width 50 give right() 149 and an edge at 150.
        QDateTime ne = GetDT(nr.right() + 1, nr.top());
        if (ne.date().day() != item->begin.date().day())
            ne = At(item->begin.date(), m_endHour, 59);
        item->end = ne;
    }
    // In the week view rows don't stand for row ids, so the block keeps its own.
    if (!(m_properties & LUROVIN_WEEK_VIEW))
        item->rowId = m_rows[r].id;
    if (item->rowId != oldRow || item->begin != oldBegin || item->end != oldEnd) {
        LUROVIN_NOTIFY notify;
        notify.code = LUROVIN_ITEM_CHANGED;
        notify.oldRowId = oldRow;
        notify.oldBegin = oldBegin;
        notify.oldEnd = oldEnd;
        // The block already holds the new values when the owner is asked, while the notice carries
        // the old ones. A nonzero reply puts row, begin and end back together.
        if (SendNotify(item, notify)) {
            item->rowId = oldRow;
            item->begin = oldBegin;
            item->end = oldEnd;
        }
        Redraw();
    }
    click();
}

void CLurovin::FinishTrackingTab()
{
    const std::unique_ptr<CLurovinDrag> drag = std::move(m_drag);
    Redraw();
    // The index is checked again because m_tabs may have become shorter since the press.
    if (!drag->tracker.Changed() || drag->tab >= m_tabs.size())
        return;
    const QRect nr = drag->tracker.Rect();
    const int r = GetRowIndex(nr.top());
    // A tab released wholly within the header, or over no row, proposes nothing.
    if (nr.bottom() + 1 < m_fixedRowHeight || r < 0)
        return;
    const QDateTime t = GetDT(nr.left(), nr.top());
    if (!IsDTValid(t, r) && !AskInvalidTime())
        return;
    const _TAB &tab = m_tabs[drag->tab];
    auto item = std::make_shared<_BOOKING_ITEM>();
    item->kind = tab.key + QLatin1Char(';');
    item->rowId = (m_properties & LUROVIN_WEEK_VIEW) ? m_weekRowId : m_rows[r].id;
    item->begin = t;
    // Widened before multiplying so the seconds are computed in 64 bits; 90 minutes give 5400.
    item->end = t.addSecs(qint64(tab.minutes) * 60);
    ProposeItem(item);
}

// Shared end of a tab drop and a double click on free space. The owner sees the block before it
// joins m_items and can refuse it with a nonzero reply.
void CLurovin::ProposeItem(const BookingItemPtr &item)
{
    if (SendMessageToParent(item, LUROVIN_NEW_ITEM))
        return;
    for (const BookingItemPtr &other : std::as_const(m_items))
        if (other->id == item->id)
            return; // the owner gave it the id of a block it already pushed
    m_items.append(item);
    Redraw();
}

// Returns true only if the block was removed. Clearing m_current is left to the caller.
bool CLurovin::DeleteGraph(const BookingItemPtr &item)
{
    if (SendMessageToParent(item, LUROVIN_DELETE_ITEM))
        return false;
    RemoveItem(item);
    Redraw();
    return true;
}

void CLurovin::OnTrackerChanged(const QRect &newRect, const QRect &oldRect)
{
    if (!m_current || !m_current->selected)
        return;
    QPoint p(newRect.right() + 3, newRect.bottom() + 3);
    const bool leftMoved = newRect.left() != oldRect.left();
    const bool rightMoved = newRect.right() != oldRect.right();
    // Both edges moving means the block is shifted, so its length is kept; a single moving edge
    // changes just that end. The tooltip follows the left edge when only that one moves, otherwise
    // the right.
    if (leftMoved && rightMoved) {
        const qint64 length = m_trackBegin.secsTo(m_trackEnd);
        m_trackBegin = GetDT(newRect.left(), newRect.top());
        m_trackEnd = m_trackBegin.addSecs(length);
    } else if (leftMoved) {
        m_trackBegin = GetDT(newRect.left(), newRect.top());
        p = QPoint(newRect.left(), newRect.bottom() + 3);
    } else if (rightMoved) {
        m_trackEnd = GetDT(newRect.right() + 1, newRect.top());
    }
    QToolTip::showText(viewport()->mapToGlobal(p), TooltipText(), viewport());
    // Scrolls one step whenever a sideways move leaves the block reaching past the right border,
    // so a drag can continue beyond the visible part.
    if ((leftMoved || rightMoved) && newRect.right() + 1 > viewport()->width())
        OnHScroll(QAbstractSlider::SliderSingleStepAdd);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it starts
// no drag.
void CLurovin::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    if (const BookingItemPtr item = HitItem(pt)) {
        SendMessageToParent(item, LUROVIN_ITEM_DBLCLK);
        Redraw();
        return;
    }
    if (m_zoomStep == 3 && pt.x() > m_fixedColumnWidth && pt.y() > m_fixedRowHeight - 22
        && pt.y() < m_fixedRowHeight) {
        // A day number of the month view: that day at the left edge, hour by hour.
        m_chartStart = At(GetDT(pt.x(), 0).date(), m_beginHour);
        // The span runs to the third day after the clicked one: from the 4th with m_endHour 18 it
        // ends on the 7th at 17:59.
        m_chartEnd = At(m_chartStart.date().addDays(3), m_endHour - 1, 59);
        SetZoomRatio(0);
        SetScrollPos32(0, 0);
        ResetScrollBars();
        Redraw();
        return;
    }
    const int r = GetRowIndex(pt.y());
    if (pt.y() <= m_fixedRowHeight || r < 0)
        return;
    const QDateTime t = GetDT(pt.x(), pt.y());
    if (!IsDTValid(t, r) && !AskInvalidTime())
        return;
    auto item = std::make_shared<_BOOKING_ITEM>();
    item->rowId = (m_properties & LUROVIN_WEEK_VIEW) ? m_weekRowId : m_rows[r].id;
    item->begin = t;
    // A block made by double click starts out 30 minutes long, as there is no tab to supply a
    // duration or a kind.
    item->end = t.addSecs(30 * 60);
    ProposeItem(item);
}

void CLurovin::keyPressEvent(QKeyEvent *event)
{
    if (m_drag && event->key() == Qt::Key_Escape) {
        // Cancelled: the drag ends as if the mouse never moved.
        m_drag->tracker = CMyTracker(m_drag->tracker.Original(), m_zoomStep);
        if (m_drag->item)
            FinishTrackingGraph();
        else
            FinishTrackingTab();
        return;
    }
    if (event->key() == Qt::Key_Delete)
        OnEditClear();
    else if (event->matches(QKeySequence::Cut))
        OnEditCut();
    else if (event->matches(QKeySequence::Copy))
        OnEditCopy();
    else if (event->matches(QKeySequence::Paste))
        OnEditPaste();
    QAbstractScrollArea::keyPressEvent(event);
}

bool CLurovin::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return true; // the chart places its own tooltip while hovering
    return QAbstractScrollArea::viewportEvent(event);
}

// Moves the selected blocks to the clipboard. The old content is dropped even if nothing is
// selected, and unlike DeleteGraph this sends the owner no notice.
void CLurovin::OnEditCut()
{
    g_itemClipboard.clear();
    m_current.reset();
    for (auto it = m_items.begin(); it != m_items.end();) {
        if ((*it)->selected) {
            g_itemClipboard.append(PasteGraph(**it));
            // erase returns the iterator to the next element, so only the other branch advances
            // it.
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    Redraw();
}

void CLurovin::OnEditCopy()
{
    g_itemClipboard.clear();
    for (const BookingItemPtr &item : std::as_const(m_items))
        if (item->selected)
            g_itemClipboard.append(PasteGraph(*item));
}

// Each paste copies again, so pasted blocks never share an object with the clipboard or with an
// earlier paste. They keep the row and times of their source and are added without asking the
// owner.
void CLurovin::OnEditPaste()
{
    for (const BookingItemPtr &item : std::as_const(g_itemClipboard))
        m_items.append(PasteGraph(*item));
    if (!g_itemClipboard.isEmpty())
        Redraw();
}

void CLurovin::OnEditClear()
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        if ((*it)->selected) {
            // The current block is dropped only if it is among those removed, so no pointer to a
            // block gone from the chart remains.
            if (m_current == *it)
                m_current.reset();
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    Redraw();
}

// Clears the marks only: m_current stays as it is, and repainting is left to the caller.
void CLurovin::EndEditing()
{
    for (const BookingItemPtr &item : std::as_const(m_items))
        item->selected = 0;
}
