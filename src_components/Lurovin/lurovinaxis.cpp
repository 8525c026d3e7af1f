// The chart's time axis: only the working hours of each day take width (the
// night has none), four zoom steps, the conversions between time and x, the
// row geometry, the scroll bars (horizontal position = clock minutes from the
// chart start), week rows and the day range asked from the loader.
#include "lurovin.h"

#include <QDateEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Minutes per pixel of each zoom step.
constexpr int kMinutesPerPixel[4] = {1, 3, 4, 96};
// One single step of the horizontal bar at each zoom step, in clock minutes: an hour, three hours,
// a day, thirty days.
constexpr int kColumnMinutes[4] = {60, 180, 1440, 43200};

// Cuts off part minutes towards zero.
qint64 WholeMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to) / 60;
}

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

constexpr qint64 kDayMs = 86400000;

// Rounds down to the day, where C++ division rounds towards zero. For -1 ms the quotient is 0 and
// the remainder negative, giving day -1; exactly -86400000 has no remainder and stays at -1.
qint64 DayOf(qint64 ms)
{
    return ms / kDayMs - (ms % kDayMs < 0 ? 1 : 0);
}

// What GetX asks of a time, on a QDateTime through its calendar ...
struct CalendarTime {
    // Has the same operations as UtcTime below, so XAlong can run on either; a change to one must
    // be matched in the other.
    QDateTime t;
    bool operator<=(const CalendarTime &o) const { return t <= o.t; }
    qint64 SecsTo(const CalendarTime &o) const { return t.secsTo(o.t); }
    CalendarTime AddDays(qint64 n) const { return {t.addDays(n)}; }
    int Hour() const { return t.time().hour(); }
    // Of two times less than a day apart.
    bool SameDay(const CalendarTime &o) const { return t.date().day() == o.t.date().day(); }
    CalendarTime NextDayAt(int hour) const
    {
        return {QDateTime(t.date().addDays(1), QTime(0, 0), Qt::UTC).addSecs(hour * 3600)};
    }
};

// ... and on milliseconds since the epoch of a UTC time, as the chart and
// its loaders make them: every block asks twice a paint, and QDateTime's
// checks and calendar cost more than the drawing of most blocks.
struct UtcTime {
    qint64 ms;
    bool operator<=(const UtcTime &o) const { return ms <= o.ms; }
    qint64 SecsTo(const UtcTime &o) const { return (o.ms - ms) / 1000; }
    UtcTime AddDays(qint64 n) const { return {ms + n * kDayMs}; }
    // Taking off the start of the day found by DayOf keeps the hour within 0 to 23, also for times
    // before the epoch.
    int Hour() const { return int((ms - DayOf(ms) * kDayMs) / 3600000); }
    bool SameDay(const UtcTime &o) const { return DayOf(ms) == DayOf(o.ms); }
    UtcTime NextDayAt(int hour) const { return {(DayOf(ms) + 1) * kDayMs + qint64(hour) * 3600000}; }
};

// Decides whether GetX may use bare milliseconds: both times must be valid and in UTC, because
// UtcTime splits days at UTC midnight.
bool BothUtc(const QDateTime &a, const QDateTime &b)
{
    return a.timeSpec() == Qt::UTC && b.timeSpec() == Qt::UTC && a.isValid() && b.isValid();
}

// What XAlong needs of the chart: x0 is the pixel of the left edge, perDay the working minutes of
// a day, and ratio the pixels per minute.
struct AxisScale {
    int x0, perDay, step, beginHour, endHour;
    double ratio;
};

// The x of t with tl at the scale's left edge: only the working hours of
// each day take width.
template <typename Time>
int XAlong(const AxisScale &s, Time tl, const Time &t)
{
    int x0 = s.x0;
    // Times before the left edge are held at the edge, so no x lies left of x0.
    if (t <= tl)
        return x0;
    qint64 m = tl.SecsTo(t) / 60;
    // Whole spans of 24 hours, counted from the clock time of tl and not from midnight.
    const qint64 n = tl.SecsTo(t) / 86400;
    // At the coarsest step a day is 15 pixels wide. With 600 working minutes, a time two days and
    // 300 minutes after tl lies 30 + 7 = 37 pixels from the edge, the half pixel cut off.
    if (s.step == 3) {
        if (n > 0) {
            x0 += 15 * int(n);
            m -= 1440 * n;
        }
        return int(x0 + 15.0 * m / s.perDay);
    }
    // Each whole day costs only its working minutes. At one pixel per minute with hours 7 to 17,
    // Monday 8:00 to Tuesday 9:00 is 1500 clock minutes: one day gives 600 pixels, the 60 minutes
    // left give 60, together 660.
    if (n > 0) {
        tl = tl.AddDays(n);
        x0 = int(x0 + n * s.perDay * s.ratio);
        m -= 1440 * n;
    }
    // Minutes from tl to closing. It reads only the hour, so tl must be on a whole hour, as
    // GetTopleftNonFixedCell makes it.
    const int rest = (s.endHour - tl.Hour()) * 60;
    if (m > rest) {
        x0 = int(x0 + rest * s.ratio);
        if (tl.SameDay(t))
            return x0; // after that day's end
        // Skips the night. With hours 7 to 17, from Monday 15:00 to Tuesday 8:00: 120 pixels to
        // closing, then tl moves to Tuesday 7:00 and 60 more follow, 180 in all.
        tl = tl.NextDayAt(s.beginHour);
    }
    return int(x0 + tl.SecsTo(t) / 60 * s.ratio);
}

} // namespace

QDateTime CLurovin::At(const QDate &day, int hour, int minute) const
{
    // Counts on from midnight because QTime has no hour 24: a closing hour of 24 becomes midnight
    // of the next day.
    return QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(hour * 3600 + minute * 60);
}

void CLurovin::SetBeginEndHour(int begin, int end)
{
    // At least one hour is shown, whatever the settings hold.
    GridChanged();
    // The begin is bounded first because the end depends on it: 9 and 9 become 9 to 10.
    // MinutesPerDay() therefore stays at 60 or more, and the axis can divide by it.
    m_beginHour = qBound(0, begin, 23);
    m_endHour = qBound(m_beginHour + 1, end, 24);
    // Changing the hours also takes the chart back to today, with its range ending at the last
    // working minute three days later.
    m_chartStart = At(QDate::currentDate(), m_beginHour);
    m_chartEnd = At(m_chartStart.date().addDays(3), m_endHour - 1, 59);
}

void CLurovin::SetZoomRatio(int step)
{
    ++m_generation;
    m_zoomStep = qBound(0, step, 3);
    // Pixels per minute. Step 3 doesn't use it for positions: XAlong and GetDT count 15 pixels a
    // day there.
    m_zoomRatio = 1.0 / kMinutesPerPixel[m_zoomStep];
}

// In clock minutes, the unit of the horizontal bar's position, not in pixels.
int CLurovin::GetColumnWidth() const
{
    return m_zoomStep >= 0 && m_zoomStep <= 3 ? kColumnMinutes[m_zoomStep] : 0;
}

// How many days the chart grows when it is moved past an end: a month at a time at the coarsest
// step.
int CLurovin::GetScrollAddDays() const
{
    return m_zoomStep == 3 ? 30 : 1;
}

// The first shown row and the time at the left edge, kept until m_topLeft.row turns negative.
// Whatever moves a bar, changes the rows or shifts m_chartStart must reset that row, or the
// conversions go on using the old corner.
CItemID CLurovin::GetTopleftNonFixedCell()
{
    if (m_topLeft.row >= 0)
        return m_topLeft;
    const int v = GetScrollPos32(1), h = GetScrollPos32(0);
    const QDateTime t = m_chartStart.addSecs(qint64(h) * 60);
    CItemID id;
    // The edge is snapped to a whole hour within the working day. With hours 7 to 17 and a chart
    // start at 7:00, position 1200 is 3:00 the next day and becomes 7:00. The coarsest step goes
    // to the day's opening.
    if (m_zoomStep == 3)
        id.time = At(t.date(), m_beginHour);
    else
        id.time = At(t.date(), qBound(m_beginHour, t.time().hour(), m_endHour));
    int row = 0, sum = 0;
    // A row scrolled partly out counts as gone: at position 40 with rows of 31, the first shown
    // row is 2. The last row is never passed, and without rows the result is 0.
    while (sum < v && row < m_rows.size() - 1)
        sum += m_rowHeights[row++];
    id.row = row;
    m_topLeft = id;
    return id;
}

int CLurovin::GetX(const QDateTime &t)
{
    const QDateTime tl = GetTopleftNonFixedCell().time;
    // The fast way for UTC times. It runs the same XAlong as CalendarX and so must give the same
    // x; week view has its own rule and stays with CalendarX.
    if (!(m_properties & LUROVIN_WEEK_VIEW) && BothUtc(tl, t)) {
        const AxisScale scale{m_fixedColumnWidth, MinutesPerDay(), m_zoomStep, m_beginHour, m_endHour, m_zoomRatio};
        return XAlong(scale, UtcTime{tl.toMSecsSinceEpoch()}, UtcTime{t.toMSecsSinceEpoch()});
    }
    return CalendarX(t);
}

int CLurovin::CalendarX(const QDateTime &t)
{
    const QDateTime tl = GetTopleftNonFixedCell().time;
    const int x0 = m_fixedColumnWidth;
    if (m_properties & LUROVIN_WEEK_VIEW) {
        if (t <= tl)
            return x0;
        // Only the clock time counts in week view, since the row gives the day. At one pixel a
        // minute whatever the zoom, with the edge at 7:00, a time of 9:30 lies 150 pixels in.
        const QDateTime d(t.date(), tl.time(), Qt::UTC);
        const double m = d.secsTo(t) / 60.0;
        return qint64(m) > 0 ? int(x0 + m) : x0;
    }
    const AxisScale scale{x0, MinutesPerDay(), m_zoomStep, m_beginHour, m_endHour, m_zoomRatio};
    return XAlong(scale, CalendarTime{tl}, CalendarTime{t});
}

// Positive when the chart goes back in time and its content moves right, negative the other way.
// For a move back, the current left edge must already be the new time, because GetX measures from
// it.
int CLurovin::ScrollDistance(const QDateTime &from, const QDateTime &to)
{
    if (from >= to)
        return GetX(from) - m_fixedColumnWidth;
    const CItemID now = GetTopleftNonFixedCell();
    // GetX gives no distance for times before the edge, so the earlier time stands in as the edge
    // for one call. The call to GetTopleftNonFixedCell above has filled the cache, so GetX doesn't
    // recompute it; the real corner must be put back afterwards.
    m_topLeft.time = from; // measured from the earlier edge
    const int back = GetX(to) - m_fixedColumnWidth;
    m_topLeft = now;
    return -back;
}

// The way back from GetX: pixels are read as working minutes, and nights are jumped over. In week
// view y chooses the day, and an x within the fixed column gives the left edge's time.
QDateTime CLurovin::GetDT(int x, int y)
{
    const QDateTime tl = GetTopleftNonFixedCell().time;
    int rowDays = 0;
    if ((m_properties & LUROVIN_WEEK_VIEW) && y > 0) {
        const int r = GetRowIndex(y);
        if (r > 0)
            rowDays = r;
    }
    if (x <= m_fixedColumnWidth)
        return tl.addDays(rowDays);
    x -= m_fixedColumnWidth;
    const int perDay = MinutesPerDay();
    QDateTime t;
    if (m_zoomStep == 3) {
        // Part of a day's 15 pixels is taken as the same part of its working minutes. With hours 7
        // to 17 and the edge at 7:00, 21 pixels are one day and 6/15 of 600 minutes: 11:00 the
        // next day.
        const int n = x / 15;
        t = tl.addDays(n);
        t = t.addSecs(qint64((x - 15 * n) / 15.0 * perDay) * 60);
    } else {
        qint64 m = qint64(x) * kMinutesPerPixel[m_zoomStep];
        const qint64 n = m / perDay;
        t = tl;
        if (n > 0) {
            t = tl.addDays(n);
            m -= n * perDay;
        }
        // What doesn't fit before closing goes on from the next opening. From 15:00 with hours 7
        // to 17, 180 minutes use up 120, and the other 60 end at 8:00 the next day; exactly 120
        // stays at closing.
        const int rest = (m_endHour - t.time().hour()) * 60;
        if (m > rest) {
            t = At(t.date().addDays(1), m_beginHour);
            m -= rest;
        }
        t = t.addSecs(m * 60);
    }
    return t.addDays(rowDays);
}

// Gives -1 above the first row's top and below the last row. The walk begins at the first shown
// row, and rows of no height can't be hit.
int CLurovin::GetRowIndex(int y)
{
    if (y < m_fixedRowHeight)
        return -1;
    int bottom = m_fixedRowHeight;
    for (int r = qMax(0, GetTopleftNonFixedCell().row); r < m_rows.size(); ++r) {
        bottom += m_rowHeights[r];
        if (m_rowHeights[r] > 0 && bottom > y)
            return r;
    }
    return -1;
}

// Sets only the top and bottom of rect; its left and right stay as the caller left them. On false,
// rect may hold the edges of another row. Rows scrolled off the top or starting below the viewport
// are not found.
bool CLurovin::GetRowRect(QRect &rect, const QString &rowId)
{
    const int clientBottom = viewport()->height();
    int bottom = m_fixedRowHeight - 1;
    for (int r = qMax(0, GetTopleftNonFixedCell().row); r < m_rows.size(); ++r) {
        if (m_rowHeights[r] <= 0)
            continue;
        const int top = bottom + 1;
        if (top > clientBottom)
            return false;
        bottom = top + m_rowHeights[r] - 1;
        rect.setTop(top);
        rect.setBottom(bottom);
        if (m_rows[r].id == rowId)
            return true;
    }
    return false;
}

QPoint CLurovin::PointAt(const QString &rowId, const QDate &day, const QTime &time)
{
    QRect row;
    if (!GetRowRect(row, rowId))
        return {-1, -1};
    const QDateTime at(day, time, Qt::UTC);
    QDateTime from, to;
    GetVisibleTimeScope(from, to);
    if (at < from || at >= to)
        return {-1, -1};
    return {GetX(at), row.center().y()};
}

bool CLurovin::IsInRow(const _BOOKING_ITEM *item, int row) const
{
    if (!item || row < 0 || row >= m_rows.size())
        return false;
    // Week rows carry their date as id, so a block belongs to the row of the day it begins on,
    // even if it ends later.
    if (m_properties & LUROVIN_WEEK_VIEW)
        return item->rowId == m_weekRowId
               && m_rows[row].id == item->begin.toString(QStringLiteral("yyyyMMdd"));
    return item->rowId == m_rows[row].id;
}

int CLurovin::GetRowHeight(int row) const
{
    return row >= 0 && row < m_rowHeights.size() ? m_rowHeights[row] : -1;
}

bool CLurovin::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rows.size() || height < 0)
        return false;
    // The bars are refitted only for a real change. During a paint, ResetScrollBars puts the refit
    // off until the paint is over.
    if (m_rowHeights[row] != height) {
        m_rowHeights[row] = height;
        ResetScrollBars();
    }
    return true;
}

// One-day charts count working minutes plus a margin of 100. Others count clock minutes, nights
// included, because the bar's position does: 7:00 to 16:59 three days later is 3 * 1440 + 599 =
// 4919.
qint64 CLurovin::GetVirtualWidth() const
{
    if (m_properties & LUROVIN_ONE_DAY)
        return m_fixedColumnWidth + MinutesPerDay() + 100;
    return m_fixedColumnWidth + WholeMinutes(m_chartStart, m_chartEnd);
}

qint64 CLurovin::GetVirtualHeight() const
{
    qint64 h = m_fixedRowHeight;
    for (int r = 0; r < m_rows.size(); ++r)
        h += m_rowHeights[r];
    return h;
}

void CLurovin::ResetScrollBars()
{
    // The bars alone change no pixel: what moves the view (position, size)
    // is in the kept frame's key.
    m_topLeft.row = -1;
    if (m_inPaint) {
        // Bars shown or hidden resize the viewport: never while it paints.
        // The paint goes on with the new rows; a moved position paints again.
        if (!m_scrollResetQueued) {
            // However many rows change height in one paint, a single refit is queued.
            m_scrollResetQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_scrollResetQueued = false;
                ResetScrollBars();
                viewport()->update();
            });
        }
        return;
    }
    QRect rc = viewport()->rect();
    if (rc.width() <= 0 || rc.height() <= 0)
        return;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Adds the shown bars' room back, so the decision rests on the whole area and not on which
    // bars happen to be visible now.
    if (IsVisibleVScroll())
        rc.setRight(rc.right() + bar);
    if (IsVisibleHScroll())
        rc.setBottom(rc.bottom() + bar);
    const int right = rc.right() + 1, bottom = rc.bottom() + 1;
    // The fixed row or column fills the view, leaving no room to scroll in.
    if (m_fixedColumnWidth >= right || m_fixedRowHeight >= bottom) {
        EnableScrollBars(3, false);
        return;
    }
    int visibleW = right - m_fixedColumnWidth, visibleH = bottom - m_fixedRowHeight;
    const qint64 virtualW = GetVirtualWidth() - m_fixedColumnWidth;
    const qint64 virtualH = GetVirtualHeight() - m_fixedRowHeight;
    // A vertical bar takes width and a horizontal one takes height, so needing one can make the
    // other necessary.
    if (visibleH < virtualH)
        visibleW -= bar;
    if (visibleW < virtualW)
        visibleH -= bar;

    // From virtualH up to 100 pixels more, neither branch runs and the bar stays as it was, so
    // small changes of height don't switch it on and off. The width below has the same band.
    if (visibleH < virtualH) {
        EnableScrollBars(1, true);
        m_vMax = int(virtualH - 1);
    } else if (visibleH > virtualH + 100) {
        EnableScrollBars(1, false);
        m_vMax = 0;
    }
    // The visible width in clock minutes. At step 3 a pixel counts 96, which matches 15 pixels for
    // a day of 1440.
    const qint64 w = qint64(visibleW) * kMinutesPerPixel[m_zoomStep];
    if (w < virtualW) {
        EnableScrollBars(0, true);
        m_hMax = int(virtualW - 1);
    } else if (w > virtualW + 100) {
        EnableScrollBars(0, false);
        m_hMax = 0;
    }
    const int hPage = m_hMax ? int(w) : 0, vPage = m_vMax ? visibleH : 0;
    QScrollBar *hb = horizontalScrollBar(), *vb = verticalScrollBar();
    // With the signals blocked, scrollContentsBy doesn't run when a new range shifts a value; the
    // cached corner is therefore reset by hand at the end.
    const QSignalBlocker hBlock(hb), vBlock(vb);
    // The largest position puts the end of the content at the end of the page. For vertical
    // content of 500 and a page of 200, m_vMax is 499 and the range 0 to 300.
    hb->setRange(0, qMax(0, m_hMax - hPage + 1));
    hb->setPageStep(qMax(1, hPage));
    vb->setRange(0, qMax(0, m_vMax - vPage + 1));
    vb->setPageStep(qMax(1, vPage));
    m_topLeft.row = -1;
}

// bar is 0 for horizontal, 1 for vertical and 3 for both. The bit changes before the policy,
// because the policy can resize the viewport at once, and a ResetScrollBars run from resizeEvent
// must already see the new state.
void CLurovin::EnableScrollBars(int bar, bool enable)
{
    if ((bar == 0 || bar == 3) && IsVisibleHScroll() != enable) {
        m_scrollBits ^= 1;
        setHorizontalScrollBarPolicy(enable ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    if ((bar == 1 || bar == 3) && IsVisibleVScroll() != enable) {
        m_scrollBits ^= 2;
        setVerticalScrollBarPolicy(enable ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
}

int CLurovin::GetScrollPos32(int bar) const
{
    return bar == 0 ? horizontalScrollBar()->value() : verticalScrollBar()->value();
}

// Moves a bar without its signals, so scrollContentsBy isn't called: the corner is reset here, and
// asking for a paint is left to the caller. QScrollBar holds the position within its range.
void CLurovin::SetScrollPos32(int bar, int position)
{
    m_topLeft.row = -1;
    QScrollBar *sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    const QSignalBlocker block(sb);
    sb->setValue(position);
}

// Reached when a bar moves with its signals on, as when the handle is dragged.
void CLurovin::scrollContentsBy(int, int)
{
    m_topLeft.row = -1;
    viewport()->update(); // the position is part of the kept frame's key
}

void CLurovin::OnHScroll(int action)
{
    QScrollBar *sb = horizontalScrollBar();
    const int p = sb->value(), max = sb->maximum();
    const int dataWidth = qMax(1, viewport()->width() - m_fixedColumnWidth);
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        if (p > 0 && GetTopleftNonFixedCell().time > m_chartStart) {
            SetScrollPos32(0, qMax(p - GetColumnWidth(), 0));
        } else if (!(m_properties & LUROVIN_ONE_DAY)) {
            // Already at the left end: the chart's start moves earlier while the position stays,
            // so the earlier days come into view. One-day charts don't grow this way.
            m_chartStart = m_chartStart.addDays(-GetScrollAddDays());
            ResetScrollBars();
        }
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        if (p < max)
            SetScrollPos32(0, p + GetColumnWidth());
        // At the right end, or when the step moved nothing, the chart's end grows instead; the
        // next step then has room to move. Page steps and jumps to an end never grow the range.
        if (p >= max || sb->value() == p) {
            m_chartEnd = m_chartEnd.addDays(GetScrollAddDays());
            ResetScrollBars();
        }
        break;
    case QAbstractSlider::SliderPageStepSub:
        if (p > 0)
            SetScrollPos32(0, qMax(p - dataWidth, 0));
        break;
    case QAbstractSlider::SliderPageStepAdd:
        if (p < max)
            SetScrollPos32(0, qMin(p + dataWidth, max));
        break;
    case QAbstractSlider::SliderToMinimum:
        SetScrollPos32(0, 0);
        break;
    case QAbstractSlider::SliderToMaximum:
        SetScrollPos32(0, max);
        break;
    default:
        m_topLeft.row = -1;
        break;
    }
    viewport()->update(); // the same chart, moved: the kept frame scrolls
}

void CLurovin::OnVScroll(int action)
{
    QScrollBar *sb = verticalScrollBar();
    const int p = sb->value(), max = sb->maximum();
    const int last = int(m_rows.size()) - 1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        if (p < max && last >= 0) {
            // Moves by the height of the first shown row, passing over rows of no height, so the
            // view lands on a row's edge and the step isn't zero.
            int r = GetTopleftNonFixedCell().row;
            while (r < last && m_rowHeights[r] < 1)
                ++r;
            SetScrollPos32(1, p + m_rowHeights[r]);
        }
        break;
    case QAbstractSlider::SliderSingleStepSub:
        if (p > 0 && last >= 0) {
            int r = qMax(0, GetTopleftNonFixedCell().row - 1);
            while (r > 0 && m_rowHeights[r] < 1)
                --r;
            SetScrollPos32(1, qMax(p - m_rowHeights[r], 0));
        }
        break;
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub: {
        const int page = qMax(1, viewport()->height() - m_fixedRowHeight);
        const int to = action == QAbstractSlider::SliderPageStepAdd ? p + page : p - page;
        SetScrollPos32(1, qBound(0, to, max));
        break;
    }
    case QAbstractSlider::SliderToMinimum:
        SetScrollPos32(1, 0);
        break;
    case QAbstractSlider::SliderToMaximum:
        SetScrollPos32(1, max);
        break;
    default:
        m_topLeft.row = -1;
        break;
    }
    Redraw();
}

void CLurovin::wheelEvent(QWheelEvent *event)
{
    if ((m_properties & LUROVIN_ONE_DAY) || !(m_properties & LUROVIN_WHEEL_ZOOM)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Turning the wheel down gives a coarser step, and the ends hold: at step 0 or 3 a further
    // turn changes nothing and paints nothing.
    const int step = event->angleDelta().y() < 0 ? qMin(m_zoomStep + 1, 3) : qMax(m_zoomStep - 1, 0);
    if (step != m_zoomStep) {
        // The step is part of the kept frame's key: drawn now, and only once
        // (an update asked for beside it would paint the frame a second time).
        SetZoomRatio(step);
        ResetScrollBars();
        viewport()->repaint();
    }
    event->accept();
}

void CLurovin::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_inSize)
        return; // bars shown or hidden by the reset below
    // ResetScrollBars can show or hide a bar, which resizes the viewport and comes back here; the
    // flag ends that second round early.
    m_inSize = true;
    m_grids.Clear(); // drawn for the old size
    EndEditing();
    ResetScrollBars();
    m_inSize = false;
}

// Shows the day at the finest zoom, with the left edge at its opening hour. The start, zoom and
// week rows are settled before the bars, whose ranges depend on them.
void CLurovin::Goto(const QDate &day)
{
    m_chartStart = At(day, m_beginHour);
    m_chartEnd = At(day.addDays(3), m_endHour - 1, 59);
    SetZoomRatio(0);
    if (m_properties & LUROVIN_WEEK_VIEW)
        ReSetRows();
    ResetScrollBars();
    SetScrollPos32(0, 0);
    {
        // Keeps setDate from calling Goto again through dateChanged.
        const QSignalBlocker block(m_datePick);
        m_datePick->setDate(day);
    }
    GridChanged();
}

// Makes exactly seven rows, one for each day from m_chartStart, whatever rows were there before.
// Their yyyyMMdd ids are what IsInRow compares a block's begin with.
void CLurovin::ReSetRows()
{
    while (m_rows.size() > 7)
        m_rows.removeLast();
    while (m_rows.size() < 7)
        m_rows.append(_ROW{});
    while (m_rowHeights.size() < m_rows.size())
        m_rowHeights.append(31);
    m_rowHeights.resize(m_rows.size());
    if (!(m_properties & LUROVIN_WEEK_FROM_DAY)) {
        // A Thursday goes back 3 days and a Monday none, so running this again doesn't move the
        // start further.
        const int back = m_chartStart.date().dayOfWeek() - 1; // Monday 0 ... Sunday 6
        m_chartStart = m_chartStart.addDays(-back);
    }
    for (int i = 0; i < 7; ++i) {
        const QDate d = m_chartStart.date().addDays(i);
        m_rows[i].id = d.toString(QStringLiteral("yyyyMMdd"));
        m_rows[i].name = d.toString(QStringLiteral("yyyy-MM-dd ")) + GetShortWeekdayName(d.dayOfWeek() % 7 + 1);
        m_rows[i].blocked = 0;
        m_rowHeights[i] = 31;
    }
    ResetScrollBars();
    GridChanged();
}

// Works out the shown range, then asks the loader only for days not loaded yet. m_loadedFrom and
// m_loadedTo stay one unbroken range, so after a far jump the days between are requested too.
void CLurovin::LoadVisibleRange(QDateTime &t0, QDateTime &t1)
{
    t0 = GetTopleftNonFixedCell().time;
    const bool oneDay = m_properties & LUROVIN_ONE_DAY;
    const bool week = m_properties & LUROVIN_WEEK_VIEW;
    if (oneDay) {
        t1 = At(t0.date(), m_endHour);
        // Each row below the first is one day later, so seven rows reach six days further.
        if (week && !m_rows.isEmpty())
            t1 = t1.addDays(m_rows.size() - 1);
    } else {
        t1 = GetDT(viewport()->width(), 0);
        // The view has reached the chart's end, which moves on so that the bar can go further
        // right.
        if (m_chartEnd <= t1) {
            m_chartEnd = m_chartEnd.addDays(GetScrollAddDays());
            ResetScrollBars();
        }
    }
    if (!m_loader)
        return;
    const QString *rowArg = week ? &m_weekRowId : nullptr;
    if (m_loadedFrom.isEmpty()) {
        m_loadedFrom = t0.toString(kDayFormat);
        m_loadedTo = t1.toString(kDayFormat);
        // A failed first load empties the range again, so the next call makes the same request.
        if (!m_loader(m_items, m_datedSchedules, m_loadedFrom, m_loadedTo, rowArg)) {
            m_loadedFrom.clear();
            m_loadedTo.clear();
        }
        return;
    }
    QString s = t0.toString(kDayFormat);
    if (s < m_loadedFrom) {
        // The loader gets a copy, and m_loadedFrom moves only on success; a failed request is
        // repeated next time. The old first day is part of the request again.
        QString to = m_loadedFrom;
        if (m_loader(m_items, m_datedSchedules, s, to, rowArg))
            m_loadedFrom = s;
    }
    s = t1.toString(kDayFormat);
    if (s > m_loadedTo) {
        QString from = m_loadedTo;
        if (m_loader(m_items, m_datedSchedules, from, s, rowArg))
            m_loadedTo = s;
    }
}

void CLurovin::GetVisibleTimeScope(QDateTime &from, QDateTime &to)
{
    from = GetTopleftNonFixedCell().time;
    to = GetDT(viewport()->width(), 0);
    // The right edge was worked out for the first row; the last row's day is size - 1 days later.
    if ((m_properties & LUROVIN_WEEK_VIEW) && !m_rows.isEmpty())
        to = to.addDays(m_rows.size() - 1);
}
