// The booking window "预约排班" opened from its button of "常用功能": the
// current patient booked through "新增预约" and the booking dialog, the row
// shown from the announcement, and shown again when the day is read anew.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTimeEdit>

namespace {

const QString kBookingWindow = QStringLiteral("预约排班");
const QString kBookingDialog = QStringLiteral("患者预约");

// Asked for afresh at each use, so that no step keeps a pointer to the grid across the changes of
// day.
QWidget *BookingGrid(CDriver &d)
{
    return d.child<QWidget>(d.findView(kBookingWindow), "bookings");
}

// The grid's rows that show the patient at ten o'clock.
bool ShowsBooking(CDriver &d, const QString &name)
{
    QWidget *grid = BookingGrid(d);
    // Starts below the heading row. Each row read is noted, which leaves a trace of what the grid
    // held if the wait fails.
    for (int row = 1; row < CDriver::rowCount(grid); ++row) {
        const QStringList texts = CDriver::rowTexts(grid, row);
        d.note(texts.join(QLatin1Char('|')));
        // The size is checked first, since indexing a shorter list is out of range. The leading
        // blank requires other text before the time, and 10:00 to 10:30 gives the 30 minutes.
        if (texts.size() > 3 && texts[3] == name && texts[2].contains(QStringLiteral(" 10:00-10:30(30分钟)")))
            return true;
    }
    return false;
}

// The row has to appear twice: once after the dialog closes, and again after the day has been left
// and reopened.
const StepRegistrar book("book 王小明 in 预约排班 and see the row", [](Step &s) {
    const QString name = Shown(kPatients[0].name);
    OpenFromMenu(s, QStringLiteral("常用功能"), kBookingWindow);
    s.waitFor(QStringLiteral("the window ") + kBookingWindow, [](CDriver &d) { return d.findView(kBookingWindow); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kBookingWindow), QStringLiteral("新增预约"))); });
    s.waitFor(QStringLiteral("the dialog ") + kBookingDialog, [](CDriver &d) { return d.findWindow(kBookingDialog); });
    s.act([name](CDriver &d) {
        QWidget *dialog = d.window(kBookingDialog);
        auto *patient = d.child<QLineEdit>(dialog, "name");
        // The dialog has to come up with the current patient already in it. The name is checked
        // and not typed, as typing would hide a wrong patient.
        if (patient->text() != name)
            throw StepFailed(QStringLiteral("the dialog books \"%1\", not the current patient").arg(patient->text()));
        d.choose(d.child<QComboBox>(dialog, "doctor"), Text(kDoctorName));
        d.child<QTimeEdit>(dialog, "start")->setTime(QTime(10, 0));
        d.child<QTimeEdit>(dialog, "end")->setTime(QTime(10, 30));
        d.screenshot(QStringLiteral("clinic-day-booking-dialog"), dialog);
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kBookingDialog); });
    s.waitFor(name + QStringLiteral(" at 10:00 in the grid"), [name](CDriver &d) { return ShowsBooking(d, name); });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-booking-window"));
        // Going a day on and back makes the window read the day again, so a row that was merely
        // added on screen and not stored would be missing afterwards.
        d.click(d.button(d.findView(kBookingWindow), QStringLiteral("下一天")));
        d.click(d.button(d.findView(kBookingWindow), QStringLiteral("上一天")));
    });
    s.waitFor(name + QStringLiteral(" read again from the stored appointments"),
              [name](CDriver &d) { return ShowsBooking(d, name); });
});

} // namespace
