// The shared week grid; see bookingweekgrid.h.
#include "bookingweekgrid.h"

#include "gridctrl.h"
#include "lurovin.h"

#include <QComboBox>

namespace BookingWeekGrid {

// Steps in minutes and carries into the hour: from 08:00 at 20 minutes the third label is
// 08:40-09:00. The loop tests only a slot's start, so a precision that does not divide the span
// gives a last label ending after endHour.
QStringList SlotLabels(int beginHour, int endHour, int precision)
{
    QStringList labels;
    // A step of zero or less would never reach endHour.
    if (precision <= 0)
        return labels;
    int h = beginHour;
    int m = 0;
    while (h < endHour) {
        int nh = h;
        int nm = m + precision;
        nh += nm / 60;
        nm %= 60;
        labels << QString::asprintf("%02d:%02d-%02d:%02d", h, m, nh, nm);
        h = nh;
        m = nm;
    }
    return labels;
}

QPair<int, int> SpanRows(const QDateTime &firstDay, const QDateTime &begin, const QDateTime &end,
                         int precision, int lastRow)
{
    const QDate day = firstDay.date();
    // Only hour and minute are taken and set on firstDay's date, so weekly entries with any stored
    // date can be placed; seconds are dropped.
    QDateTime b(day, QTime(begin.time().hour(), begin.time().minute()));
    if (b < firstDay)
        b = firstDay;
    const QDateTime e(day, QTime(end.time().hour(), end.time().minute()));
    // The start rounds down and the end rounds up to whole slots. With a 07:00 start and 30
    // minutes, 08:00-09:00 gives top 60 / 30 + 2 = 4 and last (120 + 29) / 30 + 1 = 5. An end of
    // 09:10 gives last 6.
    int top = int(firstDay.secsTo(b) / 60) / precision + kFirstSlotRow;
    int last = int((firstDay.secsTo(e) / 60 + precision - 1) / precision) + 1;
    top = qMin(top, lastRow);
    last = qMin(last, lastRow);
    return {top, last};
}

int DayColumn(const QDateTime &firstDay, const QDateTime &begin)
{
    // By calendar days: a start before the first day's start hour stays on its day.
    return int(firstDay.date().daysTo(begin.date())) + 1;
}

QPair<QDateTime, QDateTime> CellTimes(const QDateTime &firstDay, int col, int top, int bottom, int precision)
{
    // The inverse of SpanRows for whole slots: with a 07:00 start and 30 minutes, rows 4-5 give
    // 07:00 + 60 minutes to 07:00 + 120 minutes, that is 08:00-09:00. The bottom row is included,
    // hence bottom - 1 where the start subtracts kFirstSlotRow.
    const QDateTime day = firstDay.addDays(col - 1);
    return {day.addSecs(qint64(top - kFirstSlotRow) * precision * 60),
            day.addSecs(qint64(bottom - 1) * precision * 60)};
}

void Setup(CGridCtrl *grid)
{
    grid->SetBkColor(Qt::white);
    grid->SetEditable(false);
    grid->SetHeaderSort(false);
    grid->SetColumnCount(8);
    grid->SetRowCount(2);
    grid->SetFixedRowCount(2);
    grid->SetFixedColumnCount(1);
    grid->SetColumnWidth(0, kLabelWidth);
}

void FillHeader(CGridCtrl *grid, const QDate &firstDay, bool dated)
{
    const QDate today = QDate::currentDate();
    // Height 0 hides the day row; it takes row 0's height again when a dated view returns.
    grid->SetRowHeight(1, dated ? grid->GetRowHeight(0) : 0);
    for (int c = 1; c <= 7; ++c) {
        const QDate d = firstDay.addDays(c - 1);
        // Qt counts Monday as 1 and Sunday as 7, while the name lookup gets Sunday as 1 and Monday
        // as 2: 7 % 7 + 1 = 1. Undated columns pass their own number, so column 1 gets the name
        // that Sunday gets.
        grid->SetItemText(0, c, CLurovin::GetWeekdayName(dated ? d.dayOfWeek() % 7 + 1 : c));
        grid->SetItemFormat(0, c, GridFormat::FixedDefault);
        if (dated) {
            // The first of a month also shows the month, so a week across two months stays
            // readable.
            grid->SetItemText(1, c, d.day() == 1 ? QStringLiteral("%1月%2日").arg(d.month()).arg(d.day())
                                                  : QString::number(d.day()));
            grid->SetItemFgColour(1, c, d == today ? QColor(255, 0, 0) : QColor(0, 0, 0));
        } else {
            grid->SetItemText(1, c, QString());
        }
        grid->SetItemFormat(1, c, GridFormat::FixedDefault);
    }
}

void BuildRows(CGridCtrl *grid, int beginHour, int endHour, int precision)
{
    ClearCells(grid); // no merged block may outlive its rows
    grid->SetRowCount(kFirstSlotRow);
    for (const QString &label : SlotLabels(beginHour, endHour, precision)) {
        const int row = grid->InsertRow(label);
        grid->SetRowHeight(row, kSlotHeight);
    }
}

void FitColumns(CGridCtrl *grid)
{
    // A grid 820 wide gives each day (820 - 120) / 7 = 100; below 400 the minimum of 40 holds.
    const int width = qMax(40, (grid->width() - 120) / 7);
    for (int c = 1; c <= 7; ++c)
        grid->SetColumnWidth(c, width);
}

void ClearCells(CGridCtrl *grid)
{
    for (int r = kFirstSlotRow; r < grid->GetRowCount(); ++r) {
        for (int c = 1; c < grid->GetColumnCount(); ++c) {
            // Unmerged before it is cleared. The cell name goes too, as it carries the id of the
            // entry drawn there.
            grid->UnMergeCell(r, c);
            grid->SetItemText(r, c, QString());
            grid->SetCellName(r, c, QString());
            grid->SetItemBkColour(r, c, Qt::white);
        }
    }
}

void FillPrecisions(QComboBox *combo, int precision)
{
    static const struct {
        const char *text;
        int minutes;
    } kChoices[] = {{"1小时", 60}, {"30分钟", 30}, {"20分钟", 20}, {"15分钟", 15}, {"12分钟", 12}, {"10分钟", 10}};
    combo->clear();
    for (const auto &choice : kChoices)
        combo->addItem(QString::fromUtf8(choice.text), choice.minutes);
    const int index = combo->findData(precision);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

QDate AlignWeekStart(const QDate &day)
{
    // Wednesday is 3, so it goes back two days; Monday stays.
    return day.addDays(1 - day.dayOfWeek());
}

} // namespace BookingWeekGrid
