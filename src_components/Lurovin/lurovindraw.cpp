// Painting the chart: every paint first asks the loader for newly shown
// days, then lays out lanes and row heights, the header (tabs, links, time
// scale), the rows, the blocked time and the blocks. The hit rectangles it
// stores serve the mouse until the next paint.
#include "lurovin.h"
#include "mytracker.h"

#include <QDateEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <map>
#include <vector>

namespace {

constexpr int kLane = 28;

QFont ChartFont(int points)
{
    QFont font;
    // The clinic's own font first; the packaged CJK font where it is missing.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(points);
    return font;
}

QColor TabColour(unsigned long c)
{
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Text with its top-left at (x, y), as the old device drew it; returns its box.
QRect TextAt(QPainter &p, int x, int y, const QString &text)
{
    const QFontMetrics fm = p.fontMetrics();
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return box;
}

QRect Span(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// The lanes of one row: a block goes to the first lane where it meets no
// earlier block (its left edge one pixel in, so touching blocks share one).
// Lanes never overlap vertically, so each is a set of disjoint x spans.
class LaneSet
{
public:
    int Place(const QRect &block)
    {
        const int left = block.left() + 1, right = block.left() + block.width();
        if (right <= left)
            return 1; // an empty box meets nothing and takes no room
        for (size_t k = 0;; ++k) {
            if (k == m_lanes.size())
                m_lanes.emplace_back();
            std::map<int, int> &lane = m_lanes[k];
            auto next = lane.lower_bound(right);
            if (next != lane.begin() && std::prev(next)->second > left)
                continue;
            lane.emplace(left, right);
            return int(k) + 1;
        }
    }

private:
    std::vector<std::map<int, int>> m_lanes;
};

bool ValidWeekday(const _SCHEDULE &s)
{
    return s.weekday >= 1 && s.weekday <= 7;
}

} // namespace

void CLurovin::Redraw()
{
    ++m_generation;
    viewport()->update();
}

CLurovin::FrameKey CLurovin::CurrentFrameKey() const
{
    FrameKey key;
    key.generation = m_generation;
    key.ratio = viewport()->devicePixelRatioF();
    key.size = viewport()->size() * key.ratio;
    key.h = horizontalScrollBar()->value();
    key.v = verticalScrollBar()->value();
    key.zoom = m_zoomStep;
    key.chartStart = m_chartStart;
    key.today = QDate::currentDate();
    return key;
}

void CLurovin::paintEvent(QPaintEvent *)
{
    const FrameKey key = CurrentFrameKey();
    if (!m_frameValid || !(key == m_frameKey)) {
        if (m_frame.size() != key.size)
            m_frame = QPixmap(key.size);
        m_frame.setDevicePixelRatio(key.ratio);
        QPainter frame(&m_frame);
        DrawScene(frame);
        // A change made while drawing (a loader's import, new row heights)
        // leaves the frame stale, so the paint it asked for draws again.
        m_frameKey = key;
        m_frameValid = CurrentFrameKey() == key;
    }
    QPainter p(viewport());
    p.drawPixmap(0, 0, m_frame);
    DrawTracker(p);
}

void CLurovin::Render(QPainter &painter)
{
    OnDraw(painter);
}

void CLurovin::OnDraw(QPainter &p)
{
    DrawScene(p);
    DrawTracker(p);
}

void CLurovin::DrawTracker(QPainter &p)
{
    if (m_drag) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(m_drag->tracker.Rect().adjusted(0, 0, -1, -1));
    }
}

void CLurovin::DrawScene(QPainter &p)
{
    m_inPaint = true;
    const QRect client = viewport()->rect();
    const int clientRight = client.width();
    const int clientBottom = client.height();
    p.fillRect(client, Qt::white);

    QDateTime t0, t1;
    LoadVisibleRange(t0, t1);
    const bool oneDay = m_properties & LUROVIN_ONE_DAY;
    const bool week = m_properties & LUROVIN_WEEK_VIEW;
    const QFont font1 = ChartFont(9), font2 = ChartFont(11);
    p.setFont(font1);
    p.setPen(Qt::black);

    // A block's box in a row; the lane test moves it down while it meets the union.
    auto blockRect = [&](const _BOOKING_ITEM &item, int top) {
        const int left = GetX(item.begin);
        int right = GetX(item.end);
        if (right - left < 5)
            right = left + 5;
        return Span(left, top + 3, right, top + kLane);
    };
    // The shown blocks of each row, in list order.
    const QList<QList<_BOOKING_ITEM *>> rowItems = ItemsByRow(t0, t1);

    // Lanes and row heights.
    for (int r = 0; r < m_rows.size(); ++r) {
        int lanes = 1;
        LaneSet uni;
        for (_BOOKING_ITEM *item : rowItems[r])
            lanes = qMax(lanes, uni.Place(blockRect(*item, 0)));
        SetRowHeight(r, 3 + kLane * lanes);
    }
    int rowsHeight = 0;
    for (int h : std::as_const(m_rowHeights))
        rowsHeight += h;

    // Name column.
    p.setFont(font2);
    int columnWidth = 20;
    if (week && !m_rows.isEmpty()) {
        columnWidth = p.fontMetrics().horizontalAdvance(m_rows[0].name) + 20;
    } else {
        for (const _ROW &row : std::as_const(m_rows))
            columnWidth = qMax(columnWidth, p.fontMetrics().horizontalAdvance(row.name) + 20);
    }
    p.setFont(font1);
    columnWidth = qMax(columnWidth, m_datePick->geometry().right() + 1 + 10);

    int rightLimit = clientRight;
    if (oneDay)
        rightLimit = qMin(rightLimit, GetX(At(t0.date(), m_endHour)));

    // Tabs.
    int maxMinutes = 0;
    for (const _TAB &tab : std::as_const(m_tabs))
        maxMinutes = qMax(maxMinutes, tab.minutes);
    int x = columnWidth, top = 5, bottom = 20;
    for (_TAB &tab : m_tabs) {
        const int w = maxMinutes > 0 ? qMax(10, tab.minutes * 30 / maxMinutes) : 10;
        const int textWidth = p.fontMetrics().horizontalAdvance(tab.text);
        if (x + w + 2 + textWidth > clientRight) {
            x = columnWidth;
            top = bottom + 5;
            bottom = top + 15;
        }
        tab.rect = Span(x + 2, top, x + 2 + w, bottom);
        p.fillRect(tab.rect, TabColour(tab.colour));
        const QRect text = TextAt(p, tab.rect.right() + 1 + 2, top + 2, tab.text);
        x = text.left() + text.width() + 5;
    }
    int headerHeight = bottom + 5 + 42;

    // Links and the week's person.
    p.setPen(QColor(60, 60, 255));
    m_todayRect = TextAt(p, 5, m_datePick->geometry().bottom() + 1 + 5, QStringLiteral("返回今日"));
    m_prevRect = TextAt(p, 5, m_todayRect.bottom() + 1 + 5, week ? QStringLiteral("上一周") : QStringLiteral("上一天"));
    m_nextRect = TextAt(p, m_prevRect.left() + m_prevRect.width() + 10, m_prevRect.top(),
                        week ? QStringLiteral("下一周") : QStringLiteral("下一天"));
    QPoint corner(m_nextRect.right() + 1 + 5, m_nextRect.bottom() + 1 + 5);
    p.setPen(Qt::black);
    if (week) {
        const QRect who = TextAt(p, 5, m_nextRect.bottom() + 1 + 5, QStringLiteral("医生:") + m_weekName);
        corner = QPoint(who.right() + 1 + 5, who.bottom() + 1 + 5);
    }
    columnWidth = qMax(columnWidth, corner.x());
    headerHeight = qMax(headerHeight, corner.y());
    if (columnWidth != m_fixedColumnWidth || headerHeight != m_fixedRowHeight) {
        m_fixedColumnWidth = columnWidth;
        m_fixedRowHeight = headerHeight;
        ResetScrollBars();
        if (oneDay)
            rightLimit = qMin(clientRight, GetX(At(t0.date(), m_endHour)));
    }
    const int totalHeight = headerHeight + rowsHeight;
    p.drawLine(0, headerHeight - 1, rightLimit, headerHeight - 1);

    // Rows.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const int firstRow = qMax(0, GetTopleftNonFixedCell().row);
    {
        int rowTop = headerHeight;
        bool light = true;
        p.setFont(font2);
        for (int r = firstRow; r < m_rows.size() && rowTop <= clientBottom; ++r) {
            const int h = m_rowHeights[r];
            if (h <= 0)
                continue;
            const QRect row = Span(0, rowTop, rightLimit, rowTop + h);
            p.fillRect(row, light ? QColor(245, 245, 255) : Qt::white);
            light = !light;
            p.setPen(QPen(QColor(150, 150, 200), 1, Qt::DashLine));
            p.drawLine(0, row.bottom(), rightLimit, row.bottom());
            p.setPen(week && m_rows[r].id == today ? QColor(255, 60, 60) : QColor(60, 60, 255));
            p.drawText(Span(0, rowTop, columnWidth, rowTop + h), Qt::AlignCenter | Qt::TextSingleLine,
                       m_rows[r].name);
            rowTop += h;
        }
        p.setFont(font1);
        p.setPen(Qt::black);
    }

    // Blocked time.
    const int endX = oneDay ? rightLimit : clientRight;
    QRegion blocked;
    auto allRows = [&](int left, int right) { return Span(left, headerHeight, right, totalHeight); };
    auto dayRow = [&](const QDate &d, int left, int right, QRect &out) {
        out = QRect(left, 0, right - left, 0);
        if (!GetRowRect(out, d.toString(QStringLiteral("yyyyMMdd"))))
            return false;
        out.setRight(right - 1);
        return true;
    };
    auto idRow = [&](const QString &id, int left, int right, QRect &out) {
        out = QRect(left, 0, right - left, 0);
        if (!GetRowRect(out, id))
            return false;
        out.setRight(right - 1);
        return true;
    };
    auto onDay = [&](const QDate &d, const QDateTime &t) { return At(d, 0).addSecs(t.time().msecsSinceStartOfDay() / 1000); };
    auto forWeekdays = [&](const _SCHEDULE &s, const std::function<void(const QDate &, int, int)> &f) {
        if (!ValidWeekday(s))
            return;
        for (QDate d = t0.date(); onDay(d, s.begin) < t1; d = d.addDays(1)) {
            if (d.dayOfWeek() % 7 + 1 != s.weekday)
                continue;
            f(d, GetX(onDay(d, s.begin)), qMin(GetX(onDay(d, s.end)), endX));
        }
    };
    if (week && m_weekBlocked) {
        blocked = Span(columnWidth, headerHeight, endX, totalHeight);
    } else {
        for (const SchedulePtr &s : std::as_const(m_schedules)) {
            if (s->type != SCHEDULE_WEEKLY)
                continue;
            forWeekdays(*s, [&](const QDate &d, int left, int right) {
                QRect rc;
                if (!week)
                    blocked += allRows(left, right);
                else if (dayRow(d, left, right, rc))
                    blocked += rc;
            });
        }
        for (const SchedulePtr &s : std::as_const(m_datedSchedules)) {
            if (s->type != SCHEDULE_DATED || s->end <= t0 || s->begin >= t1)
                continue;
            const int left = GetX(s->begin), right = qMin(GetX(s->end), endX);
            QRect rc;
            if (!week)
                blocked += allRows(left, right);
            else if (dayRow(s->begin.date(), left, right, rc))
                blocked += rc;
        }
        if (!week) {
            int rowTop = headerHeight;
            for (int r = firstRow; r < m_rows.size() && rowTop <= clientBottom; ++r) {
                const int h = m_rowHeights[r];
                if (h <= 0)
                    continue;
                if (m_rows[r].blocked)
                    blocked += Span(columnWidth, rowTop, endX, rowTop + h);
                rowTop += h;
            }
        }
    }
    auto apply = [&](const _SCHEDULE &s, const QRect &rc) {
        if (s.available)
            blocked -= rc;
        else
            blocked += rc;
    };
    for (const SchedulePtr &s : std::as_const(m_schedules)) {
        if (s->type != SCHEDULE_ROW_WEEKLY || (week && s->rowId != m_weekRowId))
            continue;
        forWeekdays(*s, [&](const QDate &d, int left, int right) {
            QRect rc;
            if (week ? dayRow(d, left, right, rc) : idRow(s->rowId, left, right, rc))
                apply(*s, rc);
        });
    }
    for (const SchedulePtr &s : std::as_const(m_datedSchedules)) {
        if (s->type != SCHEDULE_ROW_DATED || s->end <= t0 || s->begin >= t1
            || (week && s->rowId != m_weekRowId))
            continue;
        const int left = GetX(s->begin), right = qMin(GetX(s->end), endX);
        QRect rc;
        if (week ? dayRow(s->begin.date(), left, right, rc) : idRow(s->rowId, left, right, rc))
            apply(*s, rc);
    }
    if (!blocked.isEmpty()) {
        p.save();
        // A dark checker over the row colours; plain drawing keeps it on the fast fill path.
        p.setClipRegion(blocked);
        p.fillRect(Span(columnWidth, headerHeight, endX, totalHeight), QBrush(QColor(70, 70, 70), Qt::Dense4Pattern));
        p.restore();
    }

    // Time scale.
    {
        const int s = m_zoomStep >= 2 ? 15 : 10;
        const int minutesPerPixel = m_zoomStep == 3 ? 96 : (m_zoomStep == 2 ? 4 : (m_zoomStep == 1 ? 3 : 1));
        const int tick = s * minutesPerPixel;
        const int y0 = headerHeight - 42;
        const int lineBottom = totalHeight - 2;
        auto dayLabel = [&](const QDateTime &t) {
            return t.toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char(' ')
                   + GetWeekdayName(t.date().dayOfWeek() % 7 + 1);
        };
        int xs = columnWidth - s;
        QDateTime t = t0.addSecs(-qint64(tick) * 60);
        QDate day = t0.date();
        for (int guard = 0; guard < 100000; ++guard) {
            xs += s;
            t = t.addSecs(qint64(tick) * 60);
            if (!week && xs == columnWidth && m_zoomStep <= 2) {
                p.setFont(font2);
                const QString label = dayLabel(t);
                if ((m_endHour - t.time().hour() + 2) * 6 * s * m_zoomRatio > p.fontMetrics().horizontalAdvance(label))
                    TextAt(p, xs, y0, label);
                p.setFont(font1);
            }
            if (xs > clientRight)
                break;
            bool reachedEnd = false;
            if (m_zoomStep < 3 && t >= At(day, m_endHour)) {
                reachedEnd = true;
                if (!oneDay) {
                    day = day.addDays(1);
                    t = At(day, m_beginHour);
                }
            }
            if (m_zoomStep == 3) {
                p.setFont(font2);
                if (t.date().day() == 1)
                    TextAt(p, xs, y0, t.toString(QStringLiteral("yyyy年MM月")));
                p.setFont(font1);
                const QString num = QString::number(t.date().day());
                TextAt(p, xs + (s - p.fontMetrics().horizontalAdvance(num) + 1) / 2, y0 + 20, num);
                p.setPen(QPen(QColor(250, 100, 100), 1));
                p.drawLine(xs, y0 + 32, xs, lineBottom);
                p.setPen(Qt::black);
            } else if (t.time().minute() == 0) {
                const bool firstHour = t.time().hour() == m_beginHour;
                if (!oneDay && firstHour && xs != columnWidth) {
                    p.setFont(font2);
                    TextAt(p, xs, y0, dayLabel(t));
                    p.setFont(font1);
                }
                const QString hour = QString::number(t.time().hour());
                TextAt(p, xs - p.fontMetrics().horizontalAdvance(hour) / 2, y0 + 20, hour);
                p.setPen(QPen(firstHour ? QColor(250, 100, 100) : QColor(150, 150, 250), m_zoomStep == 2 ? 1 : 2));
                p.drawLine(xs, y0 + 32, xs, lineBottom);
                p.setPen(Qt::black);
            } else if (t.time().minute() % 30 == 0) {
                p.setPen(QPen(QColor(130, 130, 200), 1));
                p.drawLine(xs, y0 + 34, xs, lineBottom);
                p.setPen(Qt::black);
            } else if (m_properties & LUROVIN_MINOR_LINES) {
                p.setPen(QPen(QColor(80, 240, 80), 1));
                p.drawLine(xs, y0 + 36, xs, lineBottom);
                p.setPen(Qt::black);
            }
            if (oneDay && reachedEnd)
                break;
        }
    }

    // Blocks.
    for (const BookingItemPtr &item : std::as_const(m_items))
        item->rect = QRect();
    {
        int rowTop = headerHeight;
        for (int r = firstRow; r < m_rows.size(); ++r) {
            const int h = m_rowHeights[r];
            if (h <= 0)
                continue;
            if (rowTop > clientBottom)
                break;
            LaneSet uni;
            for (_BOOKING_ITEM *item : rowItems[r]) {
                QRect block = blockRect(*item, rowTop);
                block.translate(0, kLane * (uni.Place(block) - 1));
                item->rect = block;
                DrawGraph(p, *item, block);
            }
            rowTop += h;
        }
    }
    m_inPaint = false;
}

QList<QList<_BOOKING_ITEM *>> CLurovin::ItemsByRow(const QDateTime &t0, const QDateTime &t1) const
{
    QList<QList<_BOOKING_ITEM *>> byRow(m_rows.size());
    QMultiHash<QString, int> rowOf;
    for (int r = 0; r < m_rows.size(); ++r)
        rowOf.insert(m_rows[r].id, r);
    const bool week = m_properties & LUROVIN_WEEK_VIEW;
    for (const BookingItemPtr &item : std::as_const(m_items)) {
        if (item->end <= t0 || item->begin >= t1)
            continue;
        const QString key = week ? item->begin.toString(QStringLiteral("yyyyMMdd")) : item->rowId;
        for (auto it = rowOf.constFind(key); it != rowOf.cend() && it.key() == key; ++it)
            if (IsInRow(item.get(), it.value()))
                byRow[it.value()].append(item.get());
    }
    return byRow;
}

void CLurovin::DrawGraph(QPainter &p, const _BOOKING_ITEM &item, const QRect &block)
{
    QColor colour(150, 150, 150);
    const int semi = item.kind.indexOf(QLatin1Char(';'));
    if (semi > 0) {
        const QString key = item.kind.left(semi);
        for (const _TAB &tab : std::as_const(m_tabs)) {
            if (tab.key == key) {
                colour = TabColour(tab.colour);
                break;
            }
        }
    }
    p.fillRect(block, colour);
    // A raised edge on all four sides.
    p.setPen(colour.lighter(160));
    p.drawLine(block.topLeft(), block.topRight());
    p.drawLine(block.topLeft(), block.bottomLeft());
    p.setPen(colour.darker(160));
    p.drawLine(block.bottomLeft(), block.bottomRight());
    p.drawLine(block.topRight(), block.bottomRight());

    p.setPen(Qt::black);
    const QRect box = block.adjusted(3, 0, -3, 0);
    if (box.width() > 0 && !item.title.isEmpty()) {
        const QFontMetrics fm = p.fontMetrics();
        const int titleWidth = fm.horizontalAdvance(item.title);
        const int baseline = box.bottom() + 1 - fm.descent();
        if (titleWidth < box.width()) {
            p.drawText(box.left() + (box.width() - titleWidth) / 2, baseline, item.title);
        } else {
            // Too long: from the left, cut at the box.
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
            p.drawText(box.left(), baseline, item.title);
            p.restore();
        }
    }
    int x = box.left();
    if (item.flags & ITEM_CONFIRMED)
        x += TextAt(p, x, block.top(), QStringLiteral("*")).width();
    if ((item.flags & ITEM_ARRIVED) && x < box.right() + 1 - 5)
        x += TextAt(p, x, block.top(), QStringLiteral("√")).width();
    if (item.flags & ITEM_MARKED) {
        p.setBrush(Qt::white);
        p.drawEllipse(Span(box.right() + 1 - 10, block.top(), box.right() + 1, block.top() + 10));
        p.setBrush(Qt::NoBrush);
    }
}

QString CLurovin::TooltipText() const
{
    if (!m_current)
        return {};
    constexpr int kMax = 127;
    const _BOOKING_ITEM &item = *m_current;
    const QDateTime begin = item.selected ? m_trackBegin : item.begin;
    const QDateTime end = item.selected ? m_trackEnd : item.end;
    QString text;
    if (m_properties & LUROVIN_SHOW_DATE)
        text += begin.toString(QStringLiteral("yyyy-MM-dd "));
    if (m_properties & LUROVIN_SHOW_TIME)
        text += begin.toString(QStringLiteral("HH:mm--")) + end.toString(QStringLiteral("HH:mm "));
    if (m_properties & LUROVIN_SHOW_TITLE)
        text += item.title + QLatin1Char(' ');
    text.truncate(kMax);
    if (m_properties & LUROVIN_SHOW_NOTE) {
        const int left = kMax - int(text.size());
        if (item.note.size() < left)
            text += item.note;
        else if (left > 3)
            text += item.note.left(left - 3) + QStringLiteral("...");
    }
    return text;
}
