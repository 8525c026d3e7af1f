// The chart's private geometry and state as the tests reach them, plus a
// fake owner that records notices and a fake loader that records ranges.
#pragma once

#include "lurovin.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <map>
#include <vector>

// Forwards to the chart's private members so that tests can read its geometry and set its state
// without going through the window. The fakes sit at the chart's two outward connections: the
// loader is asked for a range of days and fills the chart's lists, and the owner receives the
// notices and answers them. The free functions build times and items, draw the chart and send it
// mouse events. Drawing has to come before most geometry is read or aimed at, because it loads the
// days and lays out the blocks.
class LurovinTestAccess
{
public:
    static int GetX(CLurovin &c, const QDateTime &t) { return c.GetX(t); }
    // GetX through QDateTime's own day and hour arithmetic.
    static int XByCalendar(CLurovin &c, const QDateTime &t) { return c.CalendarX(t); }
    static QDateTime GetDT(CLurovin &c, int x, int y) { return c.GetDT(x, y); }
    static void SetFixed(CLurovin &c, int column, int row)
    {
        c.m_fixedColumnWidth = column;
        c.m_fixedRowHeight = row;
        // The sizes are written behind the chart's back, so the remembered corner cell is given a
        // row that cannot exist, lest one worked out from the old sizes be used.
        c.m_topLeft.row = -1;
    }
    static int FixedColumn(CLurovin &c) { return c.m_fixedColumnWidth; }
    static int FixedRow(CLurovin &c) { return c.m_fixedRowHeight; }
    static bool IsDTValid(CLurovin &c, const QDateTime &t, int row) { return c.IsDTValid(t, row); }
    static int RowHeight(CLurovin &c, int row) { return c.GetRowHeight(row); }
    static QDateTime TopLeft(CLurovin &c) { return c.GetTopleftNonFixedCell().time; }
    static QDateTime ChartStart(CLurovin &c) { return c.m_chartStart; }
    static void SetStep(CLurovin &c, int step)
    {
        c.SetZoomRatio(step);
        c.m_topLeft.row = -1;
    }
    static int Step(CLurovin &c) { return c.m_zoomStep; }
    static void HScroll(CLurovin &c, int action) { c.OnHScroll(action); }
    // The position is in minutes from the chart's start, so 90 puts the left edge an hour and a
    // half after it.
    static void SetHPos(CLurovin &c, int pos) { c.SetScrollPos32(0, pos); }
    static void SetCurrent(CLurovin &c, const BookingItemPtr &item) { c.m_current = item; }
    static QString Tooltip(CLurovin &c) { return c.TooltipText(); }
    static const QList<_ROW> &Rows(CLurovin &c) { return c.m_rows; }
    static const QList<_TAB> &Tabs(CLurovin &c) { return c.m_tabs; }
    static int ScheduleCount(CLurovin &c) { return int(c.m_schedules.size()); }
    static QString LoadedFrom(CLurovin &c) { return c.m_loadedFrom; }
    static QString LoadedTo(CLurovin &c) { return c.m_loadedTo; }
    // Gives the whole name cell, as wide as the fixed column; GetRowRect fills in the vertical
    // extent, and callers take the centre themselves. The row must be a valid index, as it is not
    // checked.
    static QRect NameCellCentre(CLurovin &c, int row)
    {
        QRect rc(0, 0, c.m_fixedColumnWidth, 0);
        c.GetRowRect(rc, c.m_rows[row].id);
        return rc;
    }
    static QRect TodayRect(CLurovin &c) { return c.m_todayRect; }
};

inline QDateTime Dt(const char *text)
{
    return CLurovin::ParseDateTime(QString::fromLatin1(text));
}

struct FakeOwner : ILurovinOwner {
    std::vector<int> codes;
    std::map<int, int> replies;
    std::function<void(const LUROVIN_NOTIFY &)> onNotify;
    QString lastRowId;
    // A copy, so it can still be checked after the chart has dropped the item. It shows the item
    // as it was before onNotify ran.
    _BOOKING_ITEM lastItem;
    int OnLurovinNotify(const LUROVIN_NOTIFY &n) override
    {
        codes.push_back(n.code);
        lastRowId = n.rowId;
        // A notice without an item leaves the one from the notice before in place.
        if (n.item)
            lastItem = *n.item;
        if (onNotify)
            onNotify(n);
        // Looked up after onNotify, so a reply set in there already counts for the same notice. A
        // code with no entry answers 0.
        const auto it = replies.find(n.code);
        return it == replies.end() ? 0 : it->second;
    }
};

// Serves any range from memory, as the booking module's loader would.
struct FakeLoader {
    std::vector<std::pair<QString, QString>> ranges;
    std::vector<_BOOKING_ITEM> items;
    std::vector<_SCHEDULE> dated;
    int result = 1;
    LoaderFunc Func()
    {
        // Captures the loader itself, not its contents: items added later are served at the next
        // request, and the loader must live as long as the chart may ask.
        return [this](BookingItemList &list, ScheduleList &schedules, QString &from, QString &to,
                      const QString *) {
            ranges.emplace_back(from, to);
            // A result of 0 plays a failed load: the range is recorded, but the lists stay
            // untouched.
            if (!result)
                return 0;
            for (const _BOOKING_ITEM &item : items) {
                const QString day = item.begin.toString(QStringLiteral("yyyy-MM-dd"));
                // Dates written year first sort as text in calendar order, so plain comparison
                // works; both ends of the range are included.
                if (day < from || day > to)
                    continue;
                // Ranges may overlap, so a known id is overwritten in place. Pointers already held
                // to that item then see the new values, and no duplicate appears.
                const auto same = std::find_if(list.begin(), list.end(), [&](auto &p) { return p->id == item.id; });
                if (same == list.end())
                    list.append(std::make_shared<_BOOKING_ITEM>(item));
                else
                    **same = item;
            }
            // Schedules are served whatever the range, and one with a known id is left as it is.
            for (const _SCHEDULE &s : dated) {
                const auto same = std::find_if(schedules.begin(), schedules.end(), [&](auto &p) { return p->id == s.id; });
                if (same == schedules.end())
                    schedules.append(std::make_shared<_SCHEDULE>(s));
            }
            return 1;
        };
    }
};

inline _BOOKING_ITEM Item(const char *id, const char *row, const char *begin, const char *end,
                          const char *kind = "")
{
    _BOOKING_ITEM item;
    item.id = QString::fromLatin1(id);
    item.rowId = QString::fromLatin1(row);
    item.begin = Dt(begin);
    item.end = Dt(end);
    item.kind = QString::fromLatin1(kind);
    item.title = item.id;
    return item;
}

inline QImage RenderChart(CLurovin &c)
{
    // A widget never shown has no laid out viewport, and the image below takes its size from
    // there.
    if (!c.isVisible()) {
        c.show(); // lays the viewport out at the chart's size
        QApplication::processEvents();
    }
    QImage image(c.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    c.Render(p);
    return image;
}

// Paints through the window as the user would see it, twice so that the
// scroll bars follow the first paint's layout.
inline void PaintNow(CLurovin &c)
{
    // Paints before returning, unlike update, but does nothing while the chart is hidden, so show
    // it first.
    c.viewport()->repaint();
    QApplication::processEvents();
    c.viewport()->repaint();
}

// The handler has run by the time this returns, so notices can be checked at once. The buttons are
// those held after the event, which is why a release is sent with none.
inline void SendMouse(CLurovin &c, QEvent::Type type, const QPoint &pt, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QWidget *w = c.viewport();
    QMouseEvent e(type, QPointF(pt), w->mapToGlobal(QPointF(pt)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Drag(CLurovin &c, const QPoint &from, const QPoint &to)
{
    SendMouse(c, QEvent::MouseButtonPress, from);
    // A stop halfway makes the drag pass through a place it does not end at, so the result must
    // come from the last position.
    SendMouse(c, QEvent::MouseMove, (from + to) / 2);
    SendMouse(c, QEvent::MouseMove, to);
    SendMouse(c, QEvent::MouseButtonRelease, to, Qt::NoButton);
}
