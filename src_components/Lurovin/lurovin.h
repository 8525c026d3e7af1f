// The appointment chart: rows of doctors (or the seven days of one doctor's
// week) against the working hours of each day, with shaded blocked time and
// appointment blocks the user drags, resizes, creates and deletes. It never
// touches a database: the owner fills it through the calls below, answers
// its notices (ILurovinOwner) and gives it a loader for each newly shown
// day range.
//
//   chart->SetProperties(LUROVIN_SHOW_TIME | LUROVIN_WHEEL_ZOOM);
//   chart->InsertRow("张医生", "0012", false);
//   chart->SetCallbackFunc(loader);   // called while painting
//   chart->ImportItem(...);            // pushes one changed block
#pragma once

#include "blocksprites.h"
#include "chartgrids.h"
#include "lurovinrecords.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QHash>
#include <QPointer>
#include <QRegion>

#include <vector>

class QDateEdit;
class CChartTexts;
struct CDirectPixels;
struct CLurovinDrag;
class QPainter;

class CLurovin : public QAbstractScrollArea
{
    Q_OBJECT
    friend class LurovinTestAccess;

public:
    explicit CLurovin(QWidget *parent = nullptr);
    ~CLurovin() override;

    bool Create(QWidget *parent, int controlId);
    int ControlId() const { return m_controlId; }
    // Notices go here; none set: to the parent when it is an ILurovinOwner.
    void SetOwner(ILurovinOwner *owner) { m_owner = owner; }

    void SetBeginEndHour(int begin, int end);
    void SetProperties(unsigned long flags);
    unsigned long Properties() const { return m_properties; }
    void SetCallbackFunc(LoaderFunc loader) { m_loader = std::move(loader); }
    int InsertRow(const QString &name, const QString &rowId, bool blocked);
    void InitChart(const QString &rowId, const QString &name, bool blocked, const QDate &day);
    int AddTab(const QString &key, const QString &text, unsigned long colour, int minutes);
    int AddSchedule(const QString &id, int type, int weekday, bool available, const QString &rowId,
                    const QString &begin, const QString &end);
    void DeleteSchedule(const QString &id);
    void ImportItem(const QString &id, const QString &rowId, const QString &patientId,
                    const QString &title, const QString &kind, const QString &begin,
                    const QString &end, const QString &note, unsigned char flags);
    int DeleteItem(const QString &id);
    void SetConfirmed(const QString &id, bool confirmed);
    void SetPatVisited(const QString &patientId, const QString &day);
    void ResetContent(unsigned long bits);
    void Refresh();
    void Clone(CLurovin *source);
    // The caller may change the blocks through it: they are laid out anew.
    BookingItemList *GetItems()
    {
        ++m_dataGeneration;
        return &m_items;
    }
    void Goto(const QDate &day);
    void GetVisibleTimeScope(QDateTime &from, QDateTime &to);
    void OnTrackerChanged(const QRect &newRect, const QRect &oldRect);

    // Weekday names, 1 = Sunday; empty outside 1-7.
    static QString GetWeekdayName(int day);
    static QString GetShortWeekdayName(int day);
    // Parses the owner's date-time texts ("yyyy-MM-dd[ HH:mm[:ss]]" or a time alone).
    static QDateTime ParseDateTime(const QString &text);

    // Where a user aims at that time of a row in the viewport; (-1, -1) when
    // the row or the time is not shown.
    Q_INVOKABLE QPoint PointAt(const QString &rowId, const QDate &day, const QTime &time);

    // Paints the whole chart onto any device, as the window shows it.
    void Render(QPainter &painter);

    // Edit commands (also Ctrl+X, Ctrl+C, Ctrl+V and Delete).
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

    void OnHScroll(int action);
    void OnVScroll(int action);

private:
    // Time axis (lurovinaxis.cpp).
    QDateTime At(const QDate &day, int hour, int minute = 0) const;
    int MinutesPerDay() const { return (m_endHour - m_beginHour) * 60; }
    void SetZoomRatio(int step);
    int GetX(const QDateTime &t);
    // GetX through QDateTime's own day and hour arithmetic.
    int CalendarX(const QDateTime &t);
    // How far the chart moves on screen when its left edge goes from one time to another.
    int ScrollDistance(const QDateTime &from, const QDateTime &to);
    QDateTime GetDT(int x, int y);
    CItemID GetTopleftNonFixedCell();
    int GetRowIndex(int y);
    bool GetRowRect(QRect &rect, const QString &rowId);
    bool IsInRow(const _BOOKING_ITEM *item, int row) const;
    int GetRowHeight(int row) const;
    bool SetRowHeight(int row, int height);
    int GetFixedRowHeight() const { return m_fixedRowHeight; }
    int GetFixedColumnWidth() const { return m_fixedColumnWidth; }
    qint64 GetVirtualWidth() const;
    qint64 GetVirtualHeight() const;
    int GetColumnWidth() const;
    int GetScrollAddDays() const;
    void ResetScrollBars();
    void EnableScrollBars(int bar, bool enable);
    bool IsVisibleHScroll() const { return m_scrollBits & 1; }
    bool IsVisibleVScroll() const { return m_scrollBits & 2; }
    int GetScrollPos32(int bar) const;
    void SetScrollPos32(int bar, int position);
    void ReSetRows();
    void LoadVisibleRange(QDateTime &t0, QDateTime &t1);
    bool IsDTValid(const QDateTime &t, int row) const;
    QString RowKey(int row) const;

    // Painting (lurovindraw.cpp).
    // Something drawn changed: the kept frame is drawn again at the next paint.
    void Redraw();
    // Something the grid shows changed (rows, schedules, tabs, hours, modes):
    // the kept grids go, and the frame is drawn again.
    void GridChanged();
    // The kept grids go; the frame stays (what changed is drawn already).
    void ForgetGrids();
    void OnDraw(QPainter &p);
    void DrawScene(QPainter &p);
    // The rows, names, header, blocked time and time scale; DrawKeptGrid
    // copies them from the grid kept for the zoom step when it still holds.
    void DrawGrid(QPainter &p, const QDateTime &t0, const QDateTime &t1);
    void DrawKeptGrid(QPainter &p, const QDateTime &t0, const QDateTime &t1);
    CChartGrids::Key CurrentGridKey();
    struct PlacedBlock {
        _BOOKING_ITEM *item;
        QRect box; // in its lane, in a row whose top is at 0
    };
    void DrawBlocks(QPainter &p, const QList<QList<PlacedBlock>> &placed);
    // The shown blocks in their lanes, and the rows' heights set to hold them.
    const QList<QList<PlacedBlock>> &PlaceBlocks(const QDateTime &t0, const QDateTime &t1);
    // A block's box in the row whose top is at top, before its lane moves it down.
    QRect BlockRect(const _BOOKING_ITEM &item, int top);
    void DrawTracker(QPainter &p);
    // What the kept frame shows besides the chart's data.
    struct FrameKey {
        quint64 generation = 0;
        QSize size;
        qreal ratio = 0;
        int h = 0, v = 0, zoom = 0;
        QDateTime chartStart;
        QDate today;
        bool operator==(const FrameKey &) const = default;
    };
    FrameKey CurrentFrameKey() const;
    // A kept frame only scrolled sideways: moves it and draws what changed;
    // false when the frame has to be drawn whole.
    bool ScrollFrame(const FrameKey &key);
    // Draws the scene into the kept frame within area only.
    void DrawPart(const QRegion &area);
    // A sideways move of the kept frame under way: the blocks' boxes before
    // it, moved with it, and the part of the frame it kept.
    struct ScrollMove {
        QHash<const _BOOKING_ITEM *, QRect> before;
        QRect kept;
    };
    // Adds to the part drawn the blocks the move left stale.
    void AddStaleBlocks(QPainter &p, const QList<QList<PlacedBlock>> &placed);
    QList<QList<_BOOKING_ITEM *>> ItemsByRow(const QDateTime &t0, const QDateTime &t1) const;
    // A block: copied from its kept picture where one serves, else painted.
    // direct: the painter's own pixels, where its fills and copies go by hand.
    void DrawGraph(QPainter &p, const CDirectPixels *direct, CChartTexts &texts, const _BOOKING_ITEM &item,
                   const QRect &block);
    void PaintGraph(QPainter &p, const CDirectPixels *direct, CChartTexts &texts, const _BOOKING_ITEM &item,
                    const QColor &colour, const QRect &block);
    QColor BlockColour(const _BOOKING_ITEM &item) const;
    // Whether everything painted for the block stays inside it.
    bool MarksInside(CChartTexts &texts, const _BOOKING_ITEM &item, const QRect &block);
    const QColor &EdgeColour(const QColor &colour, bool light);
    // The texts of the chart's two fonts (0: 9 points, 1: 11 points).
    CChartTexts &Texts(int which);
    QString TooltipText() const;

    // Mouse and edit commands (lurovinmouse.cpp).
    int SendMessageToParent(const BookingItemPtr &item, int code, const QString &rowId = {});
    int SendNotify(const BookingItemPtr &item, LUROVIN_NOTIFY &notify);
    BookingItemPtr HitItem(const QPoint &pt);
    int HitNameCell(const QPoint &pt);
    int HitTab(const QPoint &pt) const;
    int TrackerHit(const QRect &block, const QPoint &pt, bool bound) const;
    void UpdateCursor(const QPoint &pt);
    void FinishTrackingGraph();
    void FinishTrackingTab();
    bool AskInvalidTime() const;
    void ProposeItem(const BookingItemPtr &item);
    bool DeleteGraph(const BookingItemPtr &item);
    void RemoveItem(const BookingItemPtr &item);
    void EndEditing();

    int m_controlId = 0;
    ILurovinOwner *m_owner = nullptr;
    int m_zoomStep = 0;
    double m_zoomRatio = 1.0;
    ScheduleList m_schedules;
    QList<_TAB> m_tabs;
    LoaderFunc m_loader;
    BookingItemPtr m_current;
    QDateTime m_trackBegin, m_trackEnd;
    BookingItemList m_items;
    int m_beginHour = 7, m_endHour = 17;
    QDateTime m_chartStart, m_chartEnd;
    QString m_loadedFrom, m_loadedTo;
    int m_scrollBits = 0;
    int m_hMax = 0, m_vMax = 0;
    CItemID m_topLeft;
    QList<int> m_rowHeights;
    QList<_ROW> m_rows;
    int m_fixedRowHeight = 0, m_fixedColumnWidth = 0;
    ScheduleList m_datedSchedules;
    QRect m_todayRect, m_prevRect, m_nextRect;
    QDateEdit *m_datePick = nullptr;
    unsigned long m_properties = 0;
    QString m_weekRowId, m_weekName;
    bool m_weekBlocked = false;
    bool m_cloned = false;
    bool m_inSize = false;
    bool m_inPaint = false;
    bool m_scrollResetQueued = false;
    std::unique_ptr<CLurovinDrag> m_drag;
    // The last painted chart without the tracker: a paint with nothing
    // changed (a drag step, a second paint request) only copies it.
    QImage m_frame;
    FrameKey m_frameKey;
    bool m_frameValid = false;
    // The frame being drawn follows a move sideways too long to scroll.
    bool m_passingBy = false;
    quint64 m_generation = 0;
    // Moves with every change of the blocks or of what lays them out.
    quint64 m_dataGeneration = 0;
    // The lanes of each zoom step's last drawing: a step drawn again over
    // the same days and blocks (a zoom back and forth) places none anew.
    struct Layout {
        quint64 data = 0;
        quint64 grid = 0;
        QDateTime t0, t1;
        int fixedColumn = -1;
        QList<QList<PlacedBlock>> placed;
        QList<int> heights;
        bool Holds(quint64 dataNow, quint64 gridNow, const QDateTime &from, const QDateTime &to, int column) const
        {
            return data == dataNow && grid == gridNow && t0 == from && t1 == to && fixedColumn == column;
        }
    };
    Layout m_layouts[4];
    QDateTime m_frameTopLeft;
    // Set while only part of the frame is drawn: blocks elsewhere are laid out, not drawn.
    QRegion m_repaintArea;
    const ScrollMove *m_scrollMove = nullptr;
    // The checker of the kept frame.
    std::vector<QRect> m_blockedRects;
    // Moves with every change the grid shows; the kept grids answer to it.
    quint64 m_gridGeneration = 0;
    CChartGrids m_grids;
    // Set while the window's own frame is drawn: other devices get a whole drawing.
    bool m_keepGrids = false;
    std::unique_ptr<CChartTexts> m_texts[2];
    QHash<QRgb, std::pair<QColor, QColor>> m_edgeColours;
    CBlockSprites m_sprites;
};
