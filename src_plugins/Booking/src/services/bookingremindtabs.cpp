// Filling the reminder tabs from table booking.
#include "bookingremindtabs.h"

#include "bookingmenu.h"
#include "bookingrecord.h"
#include "checkright.h"
#include "gridctrl.h"
#include "bookingbus.h"
#include "bookinglistdata.h"
#include "remindtab.h"
#include "workername.h"
#include "hostnow.h"
#include "listpatients.h"

#include <QColor>
#include <QDateTime>

#include <cstring>
#include <vector>

namespace BookingRemindTabs {

namespace {

// Fills one of the module's reminder tabs with appointments. Fill looks the tab up by name in
// kTabs, empties the grid, checks the user's rights and then sets the header, lets AddRows write
// the rows and paints the background. AddRows writes cells by position, so the column list of a
// tab and the offsets used there must change together.
struct Tab {
    const char *name;
    const char *title;
    QColor background;
    bool dated; // the next days: a date column comes first
    std::vector<RemindColumn> columns;
};

// Both lists share the order time, number, name, doctor, note; the dated tab only puts the date in
// front. The names come from kTabNames, so the names registered at login and those looked up here
// agree.
const Tab kTabs[] = {
    {kTabNames[0], "今日预约", QColor(240, 230, 230), false,
     {{"时间", 100}, {"病历号", 100}, {"姓名", 80}, {"医生", 80}, {"备注", 120}}},
    {kTabNames[1], "明后日预约提醒", QColor(230, 230, 240), true,
     {{"日期", 90}, {"时间", 90}, {"病历号", 90}, {"姓名", 80}, {"医生", 80}, {"备注", 120}}},
};

QString TimeRange(const QString &begin, const QString &end)
{
    // If either end cannot be read the whole range stays blank, rather than showing half of it;
    // otherwise the result looks like "09:00-09:30".
    const QDateTime b = BookingListData::StoredTime(begin), e = BookingListData::StoredTime(end);
    if (!b.isValid() || !e.isValid())
        return {};
    return b.toString(QStringLiteral("HH:mm-")) + e.toString(QStringLiteral("HH:mm"));
}

struct RemindRow {
    QString patient, name, doctor, date, begin, end, note;
};

void AddRows(PFN_BUS_SEND busSend, CGridCtrl *grid, const Tab &tab)
{
    // All other columns count from this one: undated, time to note are columns 0 to 4; dated, they
    // are 1 to 5 and column 0 holds the date.
    const int at = tab.dated ? 1 : 0; // the time column
    const QString sql = BookingListData::RemindSql(HostNow(busSend).date(), tab.dated);
    std::vector<RemindRow> bookings;
    QStringList patientIds;
    // The rows are gathered first, so that the patients of the whole list can be looked up
    // together afterwards instead of one by one inside the query.
    BookingListData::ForEachBooking(busSend, sql, [&](CBookingRecord &record) {
        bookings.push_back({record.GetPatient(), record.GetName(), record.GetDoctor(), record.GetDate(),
                            record.GetBegin(), record.GetEnd(), record.GetNote()});
        patientIds << record.GetPatient();
    });
    const CListPatients patients(busSend, patientIds);
    for (const RemindRow &booking : bookings) {
        const int row = AddRemindRow(grid);
        const QString &patient = booking.patient;
        // An empty id marks an appointment without a patient and "0" a temporary one. Neither is
        // looked up by id here, so the name comes from the booking itself and cell 0 gets no
        // patient id.
        if (patient.isEmpty() || patient == QLatin1String("0")) {
            grid->SetItemText(row, at + 1, patient.isEmpty() ? QStringLiteral("患者无关") : QStringLiteral("临时患者"));
            grid->SetItemText(row, at + 2, booking.name);
        } else {
            grid->SetCellName(row, 0, patient);
            grid->SetItemText(row, at + 1, patients.Number(patient));
            grid->SetItemText(row, at + 2, patients.Name(patient));
        }
        grid->SetItemText(row, at + 3, GetWorkerName(busSend, booking.doctor));
        if (tab.dated)
            grid->SetItemText(row, 0, booking.date);
        grid->SetItemText(row, at, TimeRange(booking.begin, booking.end));
        grid->SetItemText(row, at + 4, booking.note);
    }
}

} // namespace

bool Fill(PFN_BUS_SEND busSend, CGridCtrl *grid, const char *tabName)
{
    if (!grid || !tabName)
        return false;
    const Tab *tab = nullptr;
    for (const Tab &t : kTabs)
        if (std::strcmp(t.name, tabName) == 0)
            tab = &t;
    if (!tab)
        return false;
    // Emptied before the rights check, so rows from an earlier fill do not stay visible to a user
    // who has neither right.
    grid->DeleteAllItems();
    // Either right is enough. Without both the answer is still true, because the tab is one of
    // this module's even though it stays empty.
    if (!CheckRight(busSend, BookingMenu::kRightChart, false) && !CheckRight(busSend, BookingMenu::kRightList, false))
        return true;
    SetRemindTabHeader(grid, QString::fromUtf8(tab->title), tab->columns);
    AddRows(busSend, grid, *tab);
    PaintRemindTab(grid, tab->background);
    return true;
}

} // namespace BookingRemindTabs
