// The week grid that the duty schedule editor and the appointment list form
// share: seven day columns against time-slot rows, the header of weekday
// names and day numbers, and the rows a stored time span covers.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CGridCtrl;
class QComboBox;

namespace BookingWeekGrid {

constexpr int kFirstSlotRow = 2;
constexpr int kLabelWidth = 85;
constexpr int kSlotHeight = 20;

// "07:00-08:00" ... one label per slot of precision minutes from begin to end hour.
QStringList SlotLabels(int beginHour, int endHour, int precision);

// Rows [top, last] of the span begin-end in a grid whose first slot starts
// at firstDay (its time is the start hour); the span's date is ignored, a
// start before the first slot counts from it, both are capped at lastRow.
QPair<int, int> SpanRows(const QDateTime &firstDay, const QDateTime &begin, const QDateTime &end,
                         int precision, int lastRow);
// The column of a dated span: days from firstDay's date to begin's, + 1 (may be outside 1-7).
int DayColumn(const QDateTime &firstDay, const QDateTime &begin);
// Begin and end of rows top-bottom of column col (1 = firstDay).
QPair<QDateTime, QDateTime> CellTimes(const QDateTime &firstDay, int col, int top, int bottom, int precision);

// An empty week grid: 8 columns, 2 fixed rows, fixed label column.
void Setup(CGridCtrl *grid);
// Row 0 weekday names; dated: row 1 the day numbers (today in red), else hidden.
void FillHeader(CGridCtrl *grid, const QDate &firstDay, bool dated);
// Drops the slot rows and appends one per label.
void BuildRows(CGridCtrl *grid, int beginHour, int endHour, int precision);
// The day columns share the grid's width after the label column.
void FitColumns(CGridCtrl *grid);
// Unmerges and clears every slot cell.
void ClearCells(CGridCtrl *grid);

// The precision choices "1小时" ... "10分钟" with their minutes as data; the
// one equal to precision selected, else the first.
void FillPrecisions(QComboBox *combo, int precision);

// Monday of firstDay's week (Sunday goes back six days), unless today-first.
QDate AlignWeekStart(const QDate &day);

} // namespace BookingWeekGrid
