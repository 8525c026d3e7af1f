// Painting the chart: every paint first asks the loader for newly shown
// days, then lays out lanes and row heights, the header (tabs, links, time
// scale), the rows, the blocked time and the blocks. The hit rectangles it
// stores serve the mouse until the next paint.
#include "lurovin.h"
#include "blockedbands.h"
#include "blocksprites.h"
#include "chartgrids.h"
#include "charttexts.h"
#include "directpixels.h"
#include "mytracker.h"

#include <QDateEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kLane = 28;
// The time scale's band above the rows.
constexpr int kAxisHeight = 42;
// How far a block's marks may reach past its right edge.
constexpr int kMarkRoom = 32;
// The lines of the frame copied to the window at a time: fewer than the
// raster engine shares out among its threads.
constexpr int kCopyBand = 64;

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
QRect TextAt(QPainter &p, CChartTexts &texts, int x, int y, const QString &text)
{
    return texts.DrawAt(p, x, y, text);
}

QRect Span(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// The lanes of one row: a block goes to the first lane where it meets no
// earlier block (its left edge one pixel in, so touching blocks share one).
// Lanes never overlap vertically, so each is a set of disjoint x spans,
// kept sorted by their left edges: a day's blocks mostly come in order,
// so a span mostly goes at the end.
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
            std::vector<Span> &lane = m_lanes[k];
            // The first span starting at or after right; the one before it may reach past left.
            auto next = lane.end();
            if (!lane.empty() && lane.back().left >= right)
                next = std::lower_bound(lane.begin(), lane.end(), right,
                                        [](const Span &span, int x) { return span.left < x; });
            if (next != lane.begin() && std::prev(next)->right > left)
                continue;
            lane.insert(next, Span{left, right});
            return int(k) + 1;
        }
    }

private:
    struct Span {
        int left, right;
    };
    std::vector<std::vector<Span>> m_lanes;
};

// The dark checker of blocked time: the pixels of a Dense4Pattern brush,
// as an image tile, which fills far faster than the pattern does.
const QImage &CheckerTile()
{
    static const QImage tile = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.fillRect(image.rect(), QBrush(QColor(70, 70, 70), Qt::Dense4Pattern));
        p.end();
        return image;
    }();
    return tile;
}

// The checker through a clip of its rectangles.
void FillCheckerClipped(QPainter &p, const std::vector<QRect> &rects)
{
    QRegion area;
    area.setRects(rects.data(), int(rects.size()));
    p.save();
    p.setClipRegion(area, Qt::IntersectClip);
    p.fillRect(area.boundingRect(), QBrush(CheckerTile()));
    p.restore();
}

// All of the checker as one picture laid over the rows: its pixels are
// copied from the tile by hand, so a fill costs the blocked pixels, not
// the spans. Filled through a clip (or rectangle by rectangle), the many
// narrow columns of the coarse steps cost the raster engine a span each,
// and each tall fill a round trip to its threads.
void FillChecker(QPainter &p, const std::vector<QRect> &rects)
{
    if (rects.empty())
        return;
    const QImage &tile = CheckerTile();
    if (const std::optional<CDirectPixels> direct = CDirectPixels::Of(p)) {
        // The pattern's clear pixels leave the rows as they are.
        for (const QRect &rc : rects)
            direct->ForEachPart(rc, [&](const QRect &part) {
                for (int y = part.top(); y <= part.bottom(); ++y) {
                    const auto *pattern = reinterpret_cast<const QRgb *>(tile.constScanLine(y & 7));
                    QRgb *line = direct->Row(y);
                    for (int x = part.left(); x <= part.right(); ++x)
                        if (qAlpha(pattern[x & 7]))
                            line[x] = pattern[x & 7];
                }
            });
        return;
    }
    // A clipped paint draws a strip: its region's few spans cost less than a picture.
    if (p.transform().type() > QTransform::TxTranslate || p.hasClipping()) {
        FillCheckerClipped(p, rects);
        return;
    }
    QRect bounds;
    for (const QRect &rc : rects)
        bounds |= rc;
    QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    for (const QRect &rc : rects) {
        const QRect part = rc & bounds;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            // The brush's pattern starts at the painter's origin.
            const auto *pattern = reinterpret_cast<const QRgb *>(tile.constScanLine(y & 7));
            auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y - bounds.top())) - bounds.left();
            for (int x = part.left(); x <= part.right(); ++x)
                line[x] = pattern[x & 7];
        }
    }
    p.drawImage(bounds.topLeft(), layer);
}

// The pixels after which the dashed row lines repeat.
int DashPeriod()
{
    static const int period = [] {
        qreal sum = 0;
        for (qreal length : QPen(Qt::DashLine).dashPattern())
            sum += length;
        return qMax(1, qRound(sum));
    }();
    return period;
}

// The time scale's vertical lines, gathered by pen and drawn together.
class ScaleLines
{
public:
    enum Kind { Month, DayStart, Hour, HalfHour, Minor, kKinds };
    // hourWidth: the pen width of the hour and day-start lines.
    explicit ScaleLines(int hourWidth) : m_hourWidth(hourWidth) {}
    void Add(Kind kind, const QLine &line) { m_lines[kind].push_back(line); }
    void Draw(QPainter &p) const
    {
        static const QColor colours[kKinds] = {QColor(250, 100, 100), QColor(250, 100, 100), QColor(150, 150, 250),
                                               QColor(130, 130, 200), QColor(80, 240, 80)};
        if (const std::optional<CDirectPixels> direct = CDirectPixels::Of(p)) {
            // The pixels an aliased pen with square caps gives a vertical
            // line, written row by row: the lines share their rows.
            struct Bar {
                QRect rect;
                QRgb colour;
            };
            std::vector<Bar> bars;
            for (const QRect &part : direct->parts) {
                bars.clear();
                QRect all;
                for (int k = 0; k < kKinds; ++k) {
                    const int width = Width(k), grow = width / 2;
                    for (const QLine &line : m_lines[k]) {
                        const QRect rect = QRect(QPoint(line.x1() - grow, qMin(line.y1(), line.y2()) - grow),
                                                 QPoint(line.x1() + width - 1 - grow,
                                                        qMax(line.y1(), line.y2()) + width - 1 - grow))
                                           & part;
                        if (!rect.isEmpty()) {
                            bars.push_back({rect, colours[k].rgba()});
                            all |= rect;
                        }
                    }
                }
                for (int y = all.top(); y <= all.bottom(); ++y) {
                    QRgb *row = direct->Row(y);
                    for (const Bar &bar : bars)
                        if (y >= bar.rect.top() && y <= bar.rect.bottom())
                            std::fill(row + bar.rect.left(), row + bar.rect.right() + 1, bar.colour);
                }
            }
            return;
        }
        for (int k = 0; k < kKinds; ++k) {
            if (m_lines[k].empty())
                continue;
            p.setPen(QPen(colours[k], Width(k)));
            p.drawLines(m_lines[k].data(), int(m_lines[k].size()));
        }
        p.setPen(Qt::black);
    }

private:
    int Width(int kind) const { return kind == DayStart || kind == Hour ? m_hourWidth : 1; }

    int m_hourWidth;
    std::vector<QLine> m_lines[kKinds];
};

// The pixels of area moved dx sideways inside it, as QPixmap::scroll moves them.
void ScrollSideways(QImage &image, int dx, const QRect &area)
{
    const QRect inside = area & image.rect();
    const QRect from = inside & inside.translated(-dx, 0);
    if (from.isEmpty() || dx == 0 || image.depth() != 32)
        return;
    for (int y = from.top(); y <= from.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::memmove(row + from.left() + dx, row + from.left(), size_t(from.width()) * sizeof(QRgb));
    }
}

// The union of many rectangles, merged in pairs: adding them one at a time
// to a growing region costs the region's size for each.
QRegion Union(std::vector<QRegion> parts)
{
    if (parts.empty())
        return {};
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] += parts[i + step];
    return parts.front();
}

bool ValidWeekday(const _SCHEDULE &s)
{
    return s.weekday >= 1 && s.weekday <= 7;
}

} // namespace

void CLurovin::Redraw()
{
    ++m_generation;
    ++m_dataGeneration;
    viewport()->update();
}

void CLurovin::GridChanged()
{
    ForgetGrids();
    Redraw();
}

void CLurovin::ForgetGrids()
{
    ++m_gridGeneration;
    m_grids.Clear();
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

void CLurovin::paintEvent(QPaintEvent *event)
{
    const FrameKey key = CurrentFrameKey();
    if (!m_frameValid || !(key == m_frameKey)) {
        if (!ScrollFrame(key)) {
            if (m_frame.size() != key.size)
                m_frame = QImage(key.size, QImage::Format_RGB32);
            m_frame.setDevicePixelRatio(key.ratio);
            // A chart only passed by on a long move keeps no grid: the
            // copy would cost each step of the move, for a place left next.
            FrameKey moved = m_frameKey;
            moved.h = key.h;
            m_passingBy = m_frameValid && moved == key;
            QPainter frame(&m_frame);
            m_keepGrids = true;
            DrawScene(frame);
            m_keepGrids = false;
        }
        // A change made while drawing (a loader's import, a header that
        // grew) leaves the frame stale, so the paint it asked for draws again.
        m_frameKey = key;
        m_frameTopLeft = GetTopleftNonFixedCell().time;
        m_frameValid = CurrentFrameKey() == key;
    }
    QPainter p(viewport());
    // Only what the paint asks for, in bands the raster engine copies on
    // this thread: a whole frame at once it hands to its threads, a wait
    // for each on a busy desk.
    const qreal ratio = m_frame.devicePixelRatio();
    for (const QRect &rect : event->region()) {
        for (int top = rect.top(); top <= rect.bottom(); top += kCopyBand) {
            const QRect band(rect.left(), top, rect.width(), qMin(kCopyBand, rect.bottom() + 1 - top));
            p.drawImage(band, m_frame, QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio));
        }
    }
    DrawTracker(p);
}

bool CLurovin::ScrollFrame(const FrameKey &key)
{
    FrameKey moved = m_frameKey;
    moved.h = key.h;
    if (!m_frameValid || !(moved == key) || key.ratio != 1.0
        || (m_properties & (LUROVIN_ONE_DAY | LUROVIN_WEEK_VIEW)))
        return false;
    const int dx = ScrollDistance(m_frameTopLeft, GetTopleftNonFixedCell().time);
    const int axisTop = m_fixedRowHeight - kAxisHeight;
    const QRect area(m_fixedColumnWidth, axisTop, key.size.width() - m_fixedColumnWidth,
                     key.size.height() - axisTop);
    // A move of half the chart or more is drawn whole: the uncovered strip
    // drawn through a clip costs more than a whole drawing over the kept grid.
    if (axisTop < 0 || area.isEmpty() || qAbs(dx) * 2 >= area.width())
        return false;
    QHash<const _BOOKING_ITEM *, QRect> before;
    for (const BookingItemPtr &item : std::as_const(m_items))
        if (!item->rect.isEmpty())
            before.insert(item.get(), item->rect.translated(dx, 0));
    ScrollSideways(m_frame, dx, area);
    const QRect kept = area & area.translated(dx, 0);

    // What the move uncovers, the axis (its labels hang over the edges),
    // the hour line on the left edge and, after a move that is not a whole
    // number of their periods, the dashed row lines and the checker (both
    // keep their pattern where the viewport has it).
    QRegion redo = QRegion(area) - kept;
    redo += QRect(0, axisTop, key.size.width(), kAxisHeight);
    redo += QRect(m_fixedColumnWidth - 2, axisTop, 4, area.height()); // a hour line's two pixels
    int rowTop = m_fixedRowHeight;
    for (int r = qMax(0, GetTopleftNonFixedCell().row);
         dx % DashPeriod() != 0 && r < m_rows.size() && rowTop <= key.size.height(); ++r) {
        const int h = m_rowHeights[r];
        if (h <= 0)
            continue;
        rowTop += h;
        redo += QRect(0, rowTop - 1, key.size.width(), 1);
    }
    if (dx % 2 != 0)
        for (const QRect &rc : std::as_const(m_blockedRects))
            redo += rc.translated(dx, 0) & kept;
    // The blocks that did not move with the frame join what is drawn, in the same pass.
    const ScrollMove move{std::move(before), kept};
    const QList<int> heights = m_rowHeights;
    m_scrollMove = &move;
    DrawPart(redo);
    m_scrollMove = nullptr;
    // Days the move brought in (read while drawing) gave a row another
    // lane: the rows the frame kept sit at their old heights.
    return m_rowHeights == heights && m_fixedRowHeight == axisTop + kAxisHeight;
}

void CLurovin::AddStaleBlocks(QPainter &p, const QList<QList<PlacedBlock>> &placed)
{
    // Where each shown block goes, as DrawBlocks places it.
    QHash<const _BOOKING_ITEM *, QRect> now;
    const int clientBottom = viewport()->height();
    int rowTop = m_fixedRowHeight;
    for (int r = qMax(0, GetTopleftNonFixedCell().row); r < m_rows.size() && rowTop <= clientBottom; ++r) {
        const int h = m_rowHeights[r];
        if (h <= 0)
            continue;
        for (const PlacedBlock &block : placed[r])
            now.insert(block.item, block.box.translated(0, rowTop));
        rowTop += h;
    }
    // Cut at the left edge, or in another lane now that other blocks came
    // into view or left it.
    std::vector<QRegion> boxes;
    for (auto it = m_scrollMove->before.cbegin(); it != m_scrollMove->before.cend(); ++it) {
        const QRect moved = now.value(it.key());
        if (moved == it.value())
            continue;
        boxes.emplace_back(it.value().adjusted(0, 0, kMarkRoom, 0));
        if (!moved.isEmpty())
            boxes.emplace_back(moved.adjusted(0, 0, kMarkRoom, 0));
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!it.value().isEmpty() && !m_scrollMove->before.contains(it.key()))
            boxes.emplace_back(it.value().adjusted(0, 0, kMarkRoom, 0));
    const QRegion stale = Union(std::move(boxes)) & m_scrollMove->kept;
    if (stale.isEmpty())
        return;
    m_repaintArea += stale;
    p.setClipRegion(m_repaintArea);
}

void CLurovin::DrawPart(const QRegion &area)
{
    QPainter p(&m_frame);
    p.setClipRegion(area);
    m_repaintArea = area;
    DrawScene(p);
    m_repaintArea = QRegion();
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
    const qsizetype dated = m_datedSchedules.size();
    const qsizetype items = m_items.size();
    QDateTime t0, t1;
    LoadVisibleRange(t0, t1);
    if (m_items.size() != items)
        ++m_dataGeneration; // the loader brought blocks
    if (m_datedSchedules.size() != dated)
        ForgetGrids(); // the loader brought blocked time, drawn below

    const QList<QList<PlacedBlock>> &placed = PlaceBlocks(t0, t1);
    if (m_scrollMove)
        AddStaleBlocks(p, placed);
    if (m_keepGrids && m_repaintArea.isEmpty())
        DrawKeptGrid(p, t0, t1);
    else
        DrawGrid(p, t0, t1);
    DrawBlocks(p, placed);
    m_inPaint = false;
}

const QList<QList<CLurovin::PlacedBlock>> &CLurovin::PlaceBlocks(const QDateTime &t0, const QDateTime &t1)
{
    Layout &layout = m_layouts[m_zoomStep];
    if (layout.Holds(m_dataGeneration, m_gridGeneration, t0, t1, m_fixedColumnWidth)
        && layout.placed.size() == m_rows.size()) {
        for (int r = 0; r < m_rows.size(); ++r)
            SetRowHeight(r, layout.heights[r]);
        return layout.placed;
    }
    // The shown blocks of each row, in list order.
    const QList<QList<_BOOKING_ITEM *>> rowItems = ItemsByRow(t0, t1);
    // Lanes and row heights; each block's box in its lane of a row at the top.
    QList<QList<PlacedBlock>> placed(m_rows.size());
    QList<int> heights(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        int lanes = 1;
        LaneSet uni;
        placed[r].reserve(rowItems[r].size());
        for (_BOOKING_ITEM *item : rowItems[r]) {
            QRect block = BlockRect(*item, 0);
            const int lane = uni.Place(block);
            lanes = qMax(lanes, lane);
            placed[r].append({item, block.translated(0, kLane * (lane - 1))});
        }
        heights[r] = 3 + kLane * lanes;
        SetRowHeight(r, heights[r]);
    }
    // Kept under what it was laid out on (a row height set above may move the axis).
    layout = Layout{m_dataGeneration, m_gridGeneration, t0, t1, m_fixedColumnWidth, std::move(placed), std::move(heights)};
    return layout.placed;
}

QRect CLurovin::BlockRect(const _BOOKING_ITEM &item, int top)
{
    // The lane test moves it down while it meets the union.
    const int left = GetX(item.begin);
    int right = GetX(item.end);
    if (right - left < 5)
        right = left + 5;
    return Span(left, top + 3, right, top + kLane);
}

void CLurovin::DrawKeptGrid(QPainter &p, const QDateTime &t0, const QDateTime &t1)
{
    const CChartGrids::Key key = CurrentGridKey();
    if (const CChartGrids::Layer *layer = m_grids.Find(m_zoomStep, key)) {
        if (const std::optional<CDirectPixels> direct = CDirectPixels::Of(p))
            direct->Copy(QPoint(0, 0), layer->image);
        else
            p.drawImage(0, 0, layer->image);
        m_blockedRects = layer->blocked;
        return;
    }
    // Drawn straight into the frame, an image: its checker and lines are
    // written into the pixels, and the grid is kept as a copy of them.
    DrawGrid(p, t0, t1);
    // A grid that moved the header while drawing is drawn again anyway.
    if (!m_passingBy && CurrentGridKey() == key && p.device() == &m_frame)
        m_grids.Keep(m_zoomStep, key, m_frame, m_blockedRects);
}

CChartGrids::Key CLurovin::CurrentGridKey()
{
    CChartGrids::Key key;
    key.generation = m_gridGeneration;
    key.ratio = viewport()->devicePixelRatioF();
    key.size = viewport()->size() * key.ratio;
    const CItemID topLeft = GetTopleftNonFixedCell();
    key.topLeft = topLeft.time;
    key.firstRow = topLeft.row;
    key.rowHeights = m_rowHeights;
    key.fixedColumn = m_fixedColumnWidth;
    key.fixedRow = m_fixedRowHeight;
    key.today = QDate::currentDate();
    return key;
}

void CLurovin::DrawGrid(QPainter &p, const QDateTime &t0, const QDateTime &t1)
{
    const QRect client = viewport()->rect();
    const int clientRight = client.width();
    const int clientBottom = client.height();
    // Fills and lines straight into the pixels where the painter allows it.
    const std::optional<CDirectPixels> direct = CDirectPixels::Of(p);
    if (direct)
        direct->Fill(client, QColor(Qt::white).rgba());
    else
        p.fillRect(client, Qt::white);
    const bool oneDay = m_properties & LUROVIN_ONE_DAY;
    const bool week = m_properties & LUROVIN_WEEK_VIEW;
    CChartTexts &text1 = Texts(0), &text2 = Texts(1);
    const QFont font1 = text1.Font(), font2 = text2.Font();
    p.setFont(font1);
    p.setPen(Qt::black);

    int rowsHeight = 0;
    for (int h : std::as_const(m_rowHeights))
        rowsHeight += h;

    // Name column.
    p.setFont(font2);
    int columnWidth = 20;
    if (week && !m_rows.isEmpty()) {
        columnWidth = text2.Width(m_rows[0].name) + 20;
    } else {
        for (const _ROW &row : std::as_const(m_rows))
            columnWidth = qMax(columnWidth, text2.Width(row.name) + 20);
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
        const int textWidth = text1.Width(tab.text);
        if (x + w + 2 + textWidth > clientRight) {
            x = columnWidth;
            top = bottom + 5;
            bottom = top + 15;
        }
        tab.rect = Span(x + 2, top, x + 2 + w, bottom);
        p.fillRect(tab.rect, TabColour(tab.colour));
        const QRect text = TextAt(p, text1, tab.rect.right() + 1 + 2, top + 2, tab.text);
        x = text.left() + text.width() + 5;
    }
    int headerHeight = bottom + 5 + kAxisHeight;

    // Links and the week's person.
    p.setPen(QColor(60, 60, 255));
    m_todayRect = TextAt(p, text1, 5, m_datePick->geometry().bottom() + 1 + 5, QStringLiteral("返回今日"));
    m_prevRect = TextAt(p, text1, 5, m_todayRect.bottom() + 1 + 5, week ? QStringLiteral("上一周") : QStringLiteral("上一天"));
    m_nextRect = TextAt(p, text1, m_prevRect.left() + m_prevRect.width() + 10, m_prevRect.top(),
                        week ? QStringLiteral("下一周") : QStringLiteral("下一天"));
    QPoint corner(m_nextRect.right() + 1 + 5, m_nextRect.bottom() + 1 + 5);
    p.setPen(Qt::black);
    if (week) {
        const QRect who = TextAt(p, text1, 5, m_nextRect.bottom() + 1 + 5, QStringLiteral("医生:") + m_weekName);
        corner = QPoint(who.right() + 1 + 5, who.bottom() + 1 + 5);
    }
    columnWidth = qMax(columnWidth, corner.x());
    headerHeight = qMax(headerHeight, corner.y());
    if (columnWidth != m_fixedColumnWidth || headerHeight != m_fixedRowHeight) {
        m_fixedColumnWidth = columnWidth;
        m_fixedRowHeight = headerHeight;
        ++m_generation; // the blocks were laid out on the old axis
        ResetScrollBars();
        if (oneDay)
            rightLimit = qMin(clientRight, GetX(At(t0.date(), m_endHour)));
    }
    const int totalHeight = headerHeight + rowsHeight;
    p.drawLine(0, headerHeight - 1, rightLimit, headerHeight - 1);

    // Rows.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const int firstRow = qMax(0, GetTopleftNonFixedCell().row);
    int drawnBottom = headerHeight; // below the last row drawn
    {
        int rowTop = headerHeight;
        bool light = true;
        p.setFont(font2);
        // The row colours first (the rows do not meet).
        for (int r = firstRow; r < m_rows.size() && rowTop <= clientBottom; ++r) {
            const int h = m_rowHeights[r];
            if (h <= 0)
                continue;
            // A white row is the white filled above.
            const QRect row = Span(0, rowTop, rightLimit, rowTop + h);
            const QColor colour(245, 245, 255);
            if (light && direct)
                direct->Fill(row, colour.rgba());
            else if (light)
                p.fillRect(row, colour);
            light = !light;
            rowTop += h;
        }
        rowTop = headerHeight;
        for (int r = firstRow; r < m_rows.size() && rowTop <= clientBottom; ++r) {
            const int h = m_rowHeights[r];
            if (h <= 0)
                continue;
            const QRect row = Span(0, rowTop, rightLimit, rowTop + h);
            const QColor dash(150, 150, 200);
            if (direct) {
                // The pixels of a one-pixel dashed pen from x 0: four on, two off.
                direct->ForEachPart(Span(0, row.bottom(), rightLimit + 1, row.bottom() + 1), [&](const QRect &part) {
                    QRgb *line = direct->Row(part.top());
                    for (int x = part.left(); x <= part.right(); ++x)
                        if (x % 6 < 4)
                            line[x] = dash.rgba();
                });
            } else {
                p.setPen(QPen(dash, 1, Qt::DashLine));
                p.drawLine(0, row.bottom(), rightLimit, row.bottom());
            }
            p.setPen(week && m_rows[r].id == today ? QColor(255, 60, 60) : QColor(60, 60, 255));
            text2.DrawCentred(p, Span(0, rowTop, columnWidth, rowTop + h), m_rows[r].name);
            rowTop += h;
        }
        drawnBottom = rowTop;
        p.setFont(font1);
        p.setPen(Qt::black);
    }

    // Blocked time.
    const int endX = oneDay ? rightLimit : clientRight;
    // Nothing is drawn below the last row shown: the bands stop there (the
    // rows below, at the coarsest step thousands of days, cost the fill).
    CBlockedBands blocked(headerHeight, qMin(totalHeight, qMax(drawnBottom, clientBottom + 1)));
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
        blocked.Apply(Span(columnWidth, headerHeight, endX, totalHeight), true);
    } else {
        for (const SchedulePtr &s : std::as_const(m_schedules)) {
            if (s->type != SCHEDULE_WEEKLY)
                continue;
            forWeekdays(*s, [&](const QDate &d, int left, int right) {
                QRect rc;
                if (!week)
                    blocked.Apply(allRows(left, right), true);
                else if (dayRow(d, left, right, rc))
                    blocked.Apply(rc, true);
            });
        }
        for (const SchedulePtr &s : std::as_const(m_datedSchedules)) {
            if (s->type != SCHEDULE_DATED || s->end <= t0 || s->begin >= t1)
                continue;
            const int left = GetX(s->begin), right = qMin(GetX(s->end), endX);
            QRect rc;
            if (!week)
                blocked.Apply(allRows(left, right), true);
            else if (dayRow(s->begin.date(), left, right, rc))
                blocked.Apply(rc, true);
        }
        if (!week) {
            int rowTop = headerHeight;
            for (int r = firstRow; r < m_rows.size() && rowTop <= clientBottom; ++r) {
                const int h = m_rowHeights[r];
                if (h <= 0)
                    continue;
                if (m_rows[r].blocked)
                    blocked.Apply(Span(columnWidth, rowTop, endX, rowTop + h), true);
                rowTop += h;
            }
        }
    }
    auto apply = [&](const _SCHEDULE &s, const QRect &rc) {
        blocked.Apply(rc, !s.available);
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
    // A dark checker over the row colours.
    m_blockedRects = blocked.Rects(columnWidth, endX);
    FillChecker(p, m_blockedRects);

    // Time scale.
    {
        const int s = m_zoomStep >= 2 ? 15 : 10;
        const int minutesPerPixel = m_zoomStep == 3 ? 96 : (m_zoomStep == 2 ? 4 : (m_zoomStep == 1 ? 3 : 1));
        const int tick = s * minutesPerPixel;
        const int y0 = headerHeight - kAxisHeight;
        const int lineBottom = totalHeight - 2;
        auto dayLabel = [&](const QDateTime &t) {
            return t.toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char(' ')
                   + GetWeekdayName(t.date().dayOfWeek() % 7 + 1);
        };
        // The lines go in one call per pen after the labels: each tall line
        // on its own costs the raster engine a round trip to its threads.
        ScaleLines lines(m_zoomStep == 2 ? 1 : 2);
        int xs = columnWidth - s;
        QDateTime t = t0.addSecs(-qint64(tick) * 60);
        QDate day = t0.date();
        for (int guard = 0; guard < 100000; ++guard) {
            xs += s;
            t = t.addSecs(qint64(tick) * 60);
            if (!week && xs == columnWidth && m_zoomStep <= 2) {
                p.setFont(font2);
                const QString label = dayLabel(t);
                if ((m_endHour - t.time().hour() + 2) * 6 * s * m_zoomRatio > text2.Width(label))
                    TextAt(p, text2, xs, y0, label);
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
                    TextAt(p, text2, xs, y0, t.toString(QStringLiteral("yyyy年MM月")));
                p.setFont(font1);
                const QString num = QString::number(t.date().day());
                TextAt(p, text1, xs + (s - text1.Width(num) + 1) / 2, y0 + 20, num);
                lines.Add(ScaleLines::Month, QLine(xs, y0 + 32, xs, lineBottom));
            } else if (t.time().minute() == 0) {
                const bool firstHour = t.time().hour() == m_beginHour;
                if (!oneDay && firstHour && xs != columnWidth) {
                    p.setFont(font2);
                    TextAt(p, text2, xs, y0, dayLabel(t));
                    p.setFont(font1);
                }
                const QString hour = QString::number(t.time().hour());
                TextAt(p, text1, xs - text1.Width(hour) / 2, y0 + 20, hour);
                lines.Add(firstHour ? ScaleLines::DayStart : ScaleLines::Hour, QLine(xs, y0 + 32, xs, lineBottom));
            } else if (t.time().minute() % 30 == 0) {
                lines.Add(ScaleLines::HalfHour, QLine(xs, y0 + 34, xs, lineBottom));
            } else if (m_properties & LUROVIN_MINOR_LINES) {
                lines.Add(ScaleLines::Minor, QLine(xs, y0 + 36, xs, lineBottom));
            }
            if (oneDay && reachedEnd)
                break;
        }
        lines.Draw(p);
    }
}

void CLurovin::DrawBlocks(QPainter &p, const QList<QList<PlacedBlock>> &placed)
{
    const int clientBottom = viewport()->height();
    const int headerHeight = m_fixedRowHeight;
    const int firstRow = qMax(0, GetTopleftNonFixedCell().row);
    CChartTexts &text1 = Texts(0);
    p.setFont(text1.Font());
    p.setPen(Qt::black);
    const std::optional<CDirectPixels> direct = CDirectPixels::Of(p);
    for (const BookingItemPtr &item : std::as_const(m_items))
        item->rect = QRect();
    int rowTop = headerHeight;
    for (int r = firstRow; r < m_rows.size(); ++r) {
        const int h = m_rowHeights[r];
        if (h <= 0)
            continue;
        if (rowTop > clientBottom)
            break;
        for (const PlacedBlock &placedBlock : placed[r]) {
            const QRect block = placedBlock.box.translated(0, rowTop);
            placedBlock.item->rect = block;
            if (m_repaintArea.isEmpty() || m_repaintArea.intersects(block.adjusted(0, 0, kMarkRoom, 0)))
                DrawGraph(p, direct ? &*direct : nullptr, text1, *placedBlock.item, block);
        }
        rowTop += h;
    }
}

QList<QList<_BOOKING_ITEM *>> CLurovin::ItemsByRow(const QDateTime &t0, const QDateTime &t1) const
{
    QList<QList<_BOOKING_ITEM *>> byRow(m_rows.size());
    QMultiHash<QString, int> rowOf;
    for (int r = 0; r < m_rows.size(); ++r)
        rowOf.insert(m_rows[r].id, r);
    const bool week = m_properties & LUROVIN_WEEK_VIEW;
    // Every loaded block is looked at each paint: on milliseconds where all
    // are UTC, as the chart makes its times (QDateTime's checks cost more).
    const bool utc = t0.timeSpec() == Qt::UTC && t1.timeSpec() == Qt::UTC && t0.isValid() && t1.isValid();
    const qint64 from = t0.toMSecsSinceEpoch(), to = t1.toMSecsSinceEpoch();
    auto shown = [&](const _BOOKING_ITEM &item) {
        if (utc && item.begin.timeSpec() == Qt::UTC && item.end.timeSpec() == Qt::UTC && item.begin.isValid()
            && item.end.isValid())
            return item.end.toMSecsSinceEpoch() > from && item.begin.toMSecsSinceEpoch() < to;
        return !(item.end <= t0 || item.begin >= t1);
    };
    for (const BookingItemPtr &item : std::as_const(m_items)) {
        if (!shown(*item))
            continue;
        const QString key = week ? item->begin.toString(QStringLiteral("yyyyMMdd")) : item->rowId;
        for (auto it = rowOf.constFind(key); it != rowOf.cend() && it.key() == key; ++it)
            if (IsInRow(item.get(), it.value()))
                byRow[it.value()].append(item.get());
    }
    return byRow;
}

QColor CLurovin::BlockColour(const _BOOKING_ITEM &item) const
{
    const int semi = item.kind.indexOf(QLatin1Char(';'));
    if (semi > 0) {
        const QStringView key = QStringView(item.kind).left(semi);
        for (const _TAB &tab : std::as_const(m_tabs))
            if (tab.key == key)
                return TabColour(tab.colour);
    }
    return QColor(150, 150, 150);
}

void CLurovin::DrawGraph(QPainter &p, const CDirectPixels *direct, CChartTexts &texts, const _BOOKING_ITEM &item,
                         const QRect &block)
{
    const QColor colour = BlockColour(item);
    // Pictures are kept for the window's own frame only (other devices may scale).
    if (p.device() != &m_frame || m_frame.devicePixelRatio() != 1.0 || !MarksInside(texts, item, block)) {
        PaintGraph(p, direct, texts, item, colour, block);
        return;
    }
    const CBlockSprites::Key key{block.size(), colour.rgb(), item.title,
                                 static_cast<unsigned char>(item.flags & (ITEM_CONFIRMED | ITEM_ARRIVED | ITEM_MARKED))};
    const QImage *sprite = m_sprites.Find(key);
    if (!sprite) {
        // In the frame's own format, so a copy moves its pixels unchanged.
        QImage picture(block.size(), m_frame.format());
        {
            QPainter s(&picture);
            s.setFont(texts.Font());
            s.translate(-block.left(), -block.top());
            const std::optional<CDirectPixels> own = CDirectPixels::Of(s);
            PaintGraph(s, own ? &*own : nullptr, texts, item, colour, block);
        }
        sprite = &m_sprites.Keep(key, picture);
    }
    if (direct)
        direct->Copy(block.topLeft(), *sprite);
    else
        p.drawImage(block.topLeft(), *sprite);
}

bool CLurovin::MarksInside(CChartTexts &texts, const _BOOKING_ITEM &item, const QRect &block)
{
    // As PaintGraph places the marks.
    const QRect box = block.adjusted(3, 0, -3, 0);
    int x = box.left();
    if (item.flags & ITEM_CONFIRMED)
        x += texts.Width(QStringLiteral("*"));
    if ((item.flags & ITEM_ARRIVED) && x < box.right() + 1 - 5)
        x += texts.Width(QStringLiteral("√"));
    if ((item.flags & ITEM_MARKED) && box.right() + 1 - 10 < block.left())
        return false;
    return x <= block.left() + block.width() && texts.Metrics().height() <= block.height();
}

void CLurovin::PaintGraph(QPainter &p, const CDirectPixels *direct, CChartTexts &texts, const _BOOKING_ITEM &item,
                          const QColor &colour, const QRect &block)
{
    // A raised edge on all four sides, as one-pixel fills (the same pixels
    // as lines, without a pen per block).
    const QColor &light = EdgeColour(colour, true), &dark = EdgeColour(colour, false);
    const std::pair<QRect, const QColor *> fills[] = {
        {block, &colour},
        {QRect(block.topLeft(), QSize(block.width(), 1)), &light},
        {QRect(block.topLeft(), QSize(1, block.height())), &light},
        {QRect(block.bottomLeft(), QSize(block.width(), 1)), &dark},
        {QRect(block.topRight(), QSize(1, block.height())), &dark},
    };
    for (const auto &[rect, fill] : fills) {
        if (direct && fill->alpha() == 255)
            direct->Fill(rect, fill->rgba());
        else
            p.fillRect(rect, *fill);
    }

    p.setPen(Qt::black);
    const QRect box = block.adjusted(3, 0, -3, 0);
    if (box.width() > 0 && !item.title.isEmpty()) {
        const int titleWidth = texts.Width(item.title);
        const int baseline = box.bottom() + 1 - texts.Metrics().descent();
        if (titleWidth < box.width()) {
            texts.DrawOnBaseline(p, box.left() + (box.width() - titleWidth) / 2, baseline, item.title);
        } else {
            // Too long: from the left, cut at the box.
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
            texts.DrawOnBaseline(p, box.left(), baseline, item.title);
            p.restore();
        }
    }
    int x = box.left();
    if (item.flags & ITEM_CONFIRMED)
        x += TextAt(p, texts, x, block.top(), QStringLiteral("*")).width();
    if ((item.flags & ITEM_ARRIVED) && x < box.right() + 1 - 5)
        x += TextAt(p, texts, x, block.top(), QStringLiteral("√")).width();
    if (item.flags & ITEM_MARKED) {
        p.setBrush(Qt::white);
        p.drawEllipse(Span(box.right() + 1 - 10, block.top(), box.right() + 1, block.top() + 10));
        p.setBrush(Qt::NoBrush);
    }
}

const QColor &CLurovin::EdgeColour(const QColor &colour, bool light)
{
    // lighter()/darker() go through HSV: worth keeping for the few block colours.
    auto it = m_edgeColours.find(colour.rgba());
    if (it == m_edgeColours.end())
        it = m_edgeColours.insert(colour.rgba(), {colour.lighter(160), colour.darker(160)});
    return light ? it->first : it->second;
}

CChartTexts &CLurovin::Texts(int which)
{
    const QFont font = ChartFont(which == 0 ? 9 : 11);
    std::unique_ptr<CChartTexts> &texts = m_texts[which];
    if (!texts || !(texts->Font() == font)) {
        texts = std::make_unique<CChartTexts>(font);
        m_sprites.Clear();
    }
    return *texts;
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
