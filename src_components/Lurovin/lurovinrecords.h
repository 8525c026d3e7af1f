// The records the appointment chart shows and hands to its owner: blocks,
// schedule entries (blocked or working time), header tabs, rows, and the
// notice the owner answers. Records live behind shared pointers: the chart
// owns them, but one handed out in a notice, or shared by a cloned chart,
// stays alive for as long as someone still holds it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

// Block flags.
constexpr unsigned char ITEM_CONFIRMED = 0x01; // drawn "*"
constexpr unsigned char ITEM_ARRIVED = 0x02;   // drawn "√"; dragging changes nothing
constexpr unsigned char ITEM_MARKED = 0x04;    // drawn as a small circle

struct _BOOKING_ITEM {
    QString id;
    QString rowId;
    QString patientId;
    QString title;
    QDateTime begin;
    QDateTime end;
    QString kind; // kind keys, each followed by ";"; the first picks the colour
    QString note;
    QRect rect;   // block of the last paint; null when not drawn
    unsigned char flags = 0;
    int selected = 0; // set while dragged and on pasted copies
};

enum ScheduleType {
    SCHEDULE_WEEKLY = 1,     // a time of day on one weekday, every row
    SCHEDULE_DATED = 2,      // a date-time span, every row
    SCHEDULE_ROW_WEEKLY = 3, // a time of day on one weekday, one row
    SCHEDULE_ROW_DATED = 4,  // a date-time span, one row
};

struct _SCHEDULE {
    QString id;
    int type = 0;
    int weekday = 0; // 1 = Sunday ... 7 = Saturday (types 1 and 3)
    QDateTime begin; // types 1 and 3: only the time of day counts
    QDateTime end;
    QString rowId;          // types 3 and 4
    bool available = false; // types 3 and 4: working time rather than blocked
};

struct _TAB {
    QString key;
    QString text;
    unsigned long colour = 0; // 0xBBGGRR as the owner stores it
    int minutes = 0;
    QRect rect; // swatch of the last paint: the drag handle
};

struct _ROW {
    QString id;   // person id (day view) or "yyyyMMdd" (week view)
    QString name;
    int blocked = 0;
};

using BookingItemPtr = std::shared_ptr<_BOOKING_ITEM>;
using SchedulePtr = std::shared_ptr<_SCHEDULE>;
using BookingItemList = QList<BookingItemPtr>;
using ScheduleList = QList<SchedulePtr>;

// The top-left visible cell.
struct CItemID {
    int row = -1;
    QDateTime time;
    bool IsValid() const { return row >= 0; }
    bool operator==(const CItemID &o) const { return row == o.row && time == o.time; }
};

// Property flags.
constexpr unsigned long LUROVIN_SHOW_TITLE = 0x1;
constexpr unsigned long LUROVIN_SHOW_DATE = 0x2;
constexpr unsigned long LUROVIN_SHOW_TIME = 0x4;
constexpr unsigned long LUROVIN_SHOW_NOTE = 0x8;
constexpr unsigned long LUROVIN_ONE_DAY = 0x10;
constexpr unsigned long LUROVIN_WEEK_FROM_DAY = 0x20;
constexpr unsigned long LUROVIN_MINOR_LINES = 0x40;
constexpr unsigned long LUROVIN_WHEEL_ZOOM = 0x80;
constexpr unsigned long LUROVIN_WEEK_VIEW = 0x100;

// Notice codes.
constexpr int LUROVIN_NEW_ITEM = 1;     // reply 0 keeps the proposed item
constexpr int LUROVIN_ITEM_CHANGED = 2; // reply non-zero undoes the change
constexpr int LUROVIN_DELETE_ITEM = 3;  // reply 0 removes the item
constexpr int LUROVIN_ITEM_DBLCLK = 4;
constexpr int LUROVIN_ITEM_CLICK = 5;
constexpr int LUROVIN_ROW_CLICK = 6;    // rowId holds the row's id, item is null

// ResetContent bits.
constexpr unsigned long LUROVIN_RESET_SCHEDULES = 1;
constexpr unsigned long LUROVIN_RESET_TABS = 2;
constexpr unsigned long LUROVIN_RESET_ITEMS = 4;
constexpr unsigned long LUROVIN_RESET_ROWS = 8;

class CLurovin;

struct LUROVIN_NOTIFY {
    CLurovin *chart = nullptr;
    int idFrom = 0;
    int code = 0;
    _BOOKING_ITEM *item = nullptr; // valid until the notice returns
    QString rowId;                 // code 6
    // Code 2: the row and times the item had before the move, so that the
    // owner can tell whether the stored appointment was still there.
    QString oldRowId;
    QDateTime oldBegin;
    QDateTime oldEnd;
};

// Whoever answers the chart's notices: the owner set with SetOwner, else the
// parent widget when it implements this.
class ILurovinOwner
{
public:
    virtual ~ILurovinOwner() = default;
    virtual int OnLurovinNotify(const LUROVIN_NOTIFY &notify) = 0;
};

// Fetches the blocks and dated schedule entries of a day range ("yyyy-MM-dd"
// both ends) into the chart's lists, updating records with the same id.
// rowId is the week view's person, null in day view. Non-zero = loaded.
using LoaderFunc = std::function<int(BookingItemList &items, ScheduleList &dated, QString &from,
                                     QString &to, const QString *rowId)>;
