// The chart's records and the calls its owner fills and changes it with.
// The axis, the painting and the mouse live in lurovinaxis.cpp,
// lurovindraw.cpp and lurovinmouse.cpp.
#include "lurovin.h"
#include "charttexts.h"
#include "mytracker.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QScrollBar>

namespace {

// Starting height in pixels of a row added by InsertRow; ReSetRows gives its week rows the same
// 31.
constexpr int kRowHeight = 31;

// A linear search over shared pointers for the first record with this id. It gives list.end() when
// none matches, so callers compare before they dereference.
template <typename List>
auto FindById(List &list, const QString &id)
{
    return std::find_if(list.begin(), list.end(), [&](const auto &p) { return p->id == id; });
}

} // namespace

CLurovin::CLurovin(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The kept frame covers the whole viewport: nothing is drawn beneath it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        // The chart decides where a step goes (and grows its range at the ends).
        if (action != QAbstractSlider::SliderMove) {
            // Qt emits actionTriggered after moving the slider position but before taking it as
            // the value. Putting the position back cancels Qt's own step, so only OnHScroll moves
            // the bar; a dragged handle (SliderMove) passes through and arrives in
            // scrollContentsBy.
            horizontalScrollBar()->setSliderPosition(horizontalScrollBar()->value());
            OnHScroll(action);
        }
    });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove) {
            verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
            OnVScroll(action);
        }
    });

    m_datePick = new QDateEdit(viewport());
    m_datePick->setCalendarPopup(true);
    m_datePick->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_datePick->setGeometry(QRect(QPoint(2, 5), QPoint(95, 25)));
    m_datePick->setDate(QDate::currentDate());
    connect(m_datePick, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        // The chart jumps only while the popup calendar is open. A date changed with the calendar
        // closed, or during a paint, leaves the chart where it is.
        if (!m_inPaint && m_datePick->calendarWidget()->isVisible())
            Goto(day);
    });
    // Gives m_chartStart and m_chartEnd their first values: today at 7:00 and 16:59 three days
    // later.
    SetBeginEndHour(7, 17);
}

// Defined here and not in the header, because the unique_ptr members must see the complete types
// they delete.
CLurovin::~CLurovin() = default;

bool CLurovin::Create(QWidget *parent, int controlId)
{
    setParent(parent);
    m_controlId = controlId;
    // QWidget::setParent hides the widget, so it has to be shown again.
    show();
    return true;
}

void CLurovin::SetProperties(unsigned long flags)
{
    // In week view the days run down the rows and each row spans a single day, so the one-day
    // rules for width, scrolling and loading must hold too.
    if (flags & LUROVIN_WEEK_VIEW)
        flags |= LUROVIN_ONE_DAY;
    m_properties = flags;
    GridChanged();
}

// m_rows and m_rowHeights run in parallel, so both grow together here. Returns the new row's
// index; an id already present is not looked for.
int CLurovin::InsertRow(const QString &name, const QString &rowId, bool blocked)
{
    // A negative row marks the cached top-left cell as stale, and GetTopleftNonFixedCell works it
    // out again.
    m_topLeft.row = -1;
    m_rowHeights.append(kRowHeight);
    m_rows.append(_ROW{rowId, name, blocked ? 1 : 0});
    ResetScrollBars();
    GridChanged();
    return int(m_rows.size()) - 1;
}

void CLurovin::InitChart(const QString &rowId, const QString &name, bool blocked, const QDate &day)
{
    m_weekRowId = rowId;
    m_weekName = name;
    m_weekBlocked = blocked;
    // Must be set before ReSetRows, which derives the seven day rows from it and may move it back
    // to that week's Monday.
    m_chartStart = At(day, m_beginHour);
    ReSetRows();
    GridChanged();
}

int CLurovin::AddTab(const QString &key, const QString &text, unsigned long colour, int minutes)
{
    // The tab's rectangle starts empty: it has no place on screen yet.
    m_tabs.append(_TAB{key, text, colour, minutes, {}});
    GridChanged();
    return 1;
}

// Returns 0 and adds nothing when either time can't be read. For weekly types IsDTValid uses only
// the weekday and the clock times of begin and end, so a time alone such as "12:00" is enough
// there.
int CLurovin::AddSchedule(const QString &id, int type, int weekday, bool available,
                          const QString &rowId, const QString &begin, const QString &end)
{
    const QDateTime b = ParseDateTime(begin), e = ParseDateTime(end);
    if (!b.isValid() || !e.isValid())
        return 0;
    m_schedules.append(std::make_shared<_SCHEDULE>(_SCHEDULE{id, type, weekday, b, e, rowId, available}));
    GridChanged();
    return 1;
}

void CLurovin::DeleteSchedule(const QString &id)
{
    // A clone's schedules came from its source, so deleting through the clone does nothing.
    if (m_cloned)
        return;
    const auto it = FindById(m_schedules, id);
    if (it == m_schedules.end())
        return;
    m_schedules.erase(it);
    GridChanged();
}

void CLurovin::ImportItem(const QString &id, const QString &rowId, const QString &patientId,
                          const QString &title, const QString &kind, const QString &begin,
                          const QString &end, const QString &note, unsigned char flags)
{
    const QDateTime b = ParseDateTime(begin), e = ParseDateTime(end);
    if (!b.isValid() || !e.isValid())
        return;
    const QString day = b.toString(QStringLiteral("yyyy-MM-dd"));
    // Texts in year-month-day order with leading zeros sort as their dates do, so plain comparison
    // works. A block that begins outside the loaded days, or comes before anything is loaded, is
    // ignored; LoadVisibleRange asks the loader for those days when they are shown.
    if (m_loadedFrom.isEmpty() || m_loadedTo.isEmpty() || day < m_loadedFrom || day > m_loadedTo)
        return;
    auto it = FindById(m_items, id);
    BookingItemPtr item;
    if (it == m_items.end()) {
        item = std::make_shared<_BOOKING_ITEM>();
        item->id = id;
        m_items.append(item);
    } else {
        // A known id is updated in place, so m_current and other holders of the pointer see the
        // new values and no second block appears.
        item = *it;
    }
    item->rowId = rowId;
    item->patientId = patientId;
    item->title = title;
    item->kind = kind;
    item->begin = b;
    item->end = e;
    item->flags = flags;
    item->note = note;
    Redraw();
}

int CLurovin::DeleteItem(const QString &id)
{
    const auto it = FindById(m_items, id);
    if (it == m_items.end())
        return 0;
    RemoveItem(*it);
    Redraw();
    return 1;
}

// Matches by pointer, not by id, and drops the selection if it was this block. It doesn't redraw;
// DeleteItem does that afterwards.
void CLurovin::RemoveItem(const BookingItemPtr &item)
{
    const BookingItemPtr keep = item; // the caller's reference may point into the list
    m_items.removeOne(keep);
    if (m_current == keep)
        m_current.reset();
}

void CLurovin::SetConfirmed(const QString &id, bool confirmed)
{
    const auto it = FindById(m_items, id);
    if (it == m_items.end())
        return;
    if (confirmed)
        (*it)->flags |= ITEM_CONFIRMED;
    else
        (*it)->flags &= ~ITEM_CONFIRMED;
    Redraw();
}

// Marks each block of the patient that begins on that day, since there may be several, and redraws
// once at the end only if one was found.
void CLurovin::SetPatVisited(const QString &patientId, const QString &day)
{
    bool any = false;
    for (const BookingItemPtr &item : std::as_const(m_items)) {
        if (item->patientId == patientId && item->begin.toString(QStringLiteral("yyyy-MM-dd")) == day) {
            item->flags |= ITEM_ARRIVED;
            any = true;
        }
    }
    if (any)
        Redraw();
}

// Each bit clears one kind of content. A clone keeps its schedules and tabs whatever the bits say.
void CLurovin::ResetContent(unsigned long bits)
{
    if ((bits & LUROVIN_RESET_SCHEDULES) && !m_cloned)
        m_schedules.clear();
    if ((bits & LUROVIN_RESET_TABS) && !m_cloned)
        m_tabs.clear();
    if (bits & LUROVIN_RESET_ITEMS) {
        // The loader fills blocks and dated schedules together, so they go together. With the
        // loaded range emptied too, LoadVisibleRange requests the whole shown range again.
        m_datedSchedules.clear();
        m_items.clear();
        m_loadedFrom.clear();
        m_loadedTo.clear();
        m_current.reset();
    }
    if (bits & LUROVIN_RESET_ROWS) {
        m_rows.clear();
        m_rowHeights.clear();
        m_topLeft.row = -1;
    }
    GridChanged();
}

void CLurovin::Refresh()
{
    GridChanged();
}

// Takes over the loader, the schedules and the tabs, but not the blocks: the clone's own
// LoadVisibleRange fetches those. The lists are separate, so a schedule added to the source later
// doesn't reach the clone.
void CLurovin::Clone(CLurovin *source)
{
    if (!source)
        return;
    m_cloned = true;
    GridChanged();
    m_loader = source->m_loader;
    m_schedules.append(source->m_schedules); // the same records, kept alive by both charts
    for (_TAB tab : std::as_const(source->m_tabs)) {
        // A tab's rectangle belongs to the chart that laid it out, so the copy starts without one.
        tab.rect = {};
        m_tabs.append(tab);
    }
}

// The first rule that matches decides, from the most specific to the most general: the row's dated
// schedules, its weekly ones, the row's blocked flag, then dated and weekly schedules for all
// rows. Spans include their begin but not their end: one from 12:00 to 13:00 covers 12:00 and
// leaves 13:00 to the later rules.
bool CLurovin::IsDTValid(const QDateTime &t, int row) const
{
    const QString key = RowKey(row);
    // Qt counts Monday 1 to Sunday 7; the schedules count Sunday 1 to Saturday 7. Sunday gives 7 %
    // 7 + 1 = 1, Monday 2.
    const int weekday = t.date().dayOfWeek() % 7 + 1;
    // Puts the schedule's clock times on t's own day, so the date stored with them plays no part.
    auto holdsTime = [&](const _SCHEDULE &s) {
        return At(t.date(), 0).addSecs(s.begin.time().msecsSinceStartOfDay() / 1000) <= t
               && t < At(t.date(), 0).addSecs(s.end.time().msecsSinceStartOfDay() / 1000);
    };
    // A row's own schedule may also say available, which opens time that the rules below would
    // block.
    for (const SchedulePtr &s : m_datedSchedules)
        if (s->type == SCHEDULE_ROW_DATED && s->rowId == key && s->begin <= t && t < s->end)
            return s->available;
    for (const SchedulePtr &s : m_schedules)
        if (s->type == SCHEDULE_ROW_WEEKLY && s->rowId == key && s->weekday == weekday && holdsTime(*s))
            return s->available;
    // In week view each row is a day of the same m_weekRowId, so one flag stands for all rows.
    if (m_properties & LUROVIN_WEEK_VIEW) {
        if (m_weekBlocked)
            return false;
    } else if (row >= 0 && row < m_rows.size() && m_rows[row].blocked) {
        return false;
    }
    // Schedules without a row can only block; their available flag isn't read.
    for (const SchedulePtr &s : m_datedSchedules)
        if (s->type == SCHEDULE_DATED && s->begin <= t && t < s->end)
            return false;
    for (const SchedulePtr &s : m_schedules)
        if (s->type == SCHEDULE_WEEKLY && s->weekday == weekday && holdsTime(*s))
            return false;
    return true;
}

// The id that schedules are matched under. Week rows carry dates as ids, so the week's own row id
// is used instead; an index out of range gives an empty string.
QString CLurovin::RowKey(int row) const
{
    if (m_properties & LUROVIN_WEEK_VIEW)
        return m_weekRowId;
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : QString();
}

QString CLurovin::GetWeekdayName(int day)
{
    static const char *const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return day >= 1 && day <= 7 ? QString::fromUtf8(names[day - 1]) : QString();
}

QString CLurovin::GetShortWeekdayName(int day)
{
    static const char *const names[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return day >= 1 && day <= 7 ? QString::fromUtf8(names[day - 1]) : QString();
}

// Tries the formats in order, from full date and time through date alone (midnight) to time alone,
// and gives an invalid QDateTime when none fits. Callers must test isValid().
QDateTime CLurovin::ParseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    static const char *const dateTimeFormats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                                  "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm",
                                                  "yyyy-MM-ddTHH:mm:ss", "yyyy/MM/dd HH:mm:ss",
                                                  "yyyy/MM/dd HH:mm"};
    for (const char *f : dateTimeFormats) {
        QDateTime t = QDateTime::fromString(s, QString::fromLatin1(f));
        // Keeps the clock reading and only relabels it as UTC, with no conversion. The axis builds
        // its times in UTC as well, so differences are plain minutes without daylight-saving
        // jumps.
        if (t.isValid())
            return QDateTime(t.date(), t.time(), Qt::UTC);
    }
    for (const char *f : {"yyyy-MM-dd", "yyyy/MM/dd"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    // A time alone lands on the day the old date type counts from.
    for (const char *f : {"HH:mm:ss", "HH:mm", "H:mm"}) {
        const QTime t = QTime::fromString(s, QString::fromLatin1(f));
        if (t.isValid())
            return QDateTime(QDate(1899, 12, 30), t, Qt::UTC);
    }
    return {};
}
