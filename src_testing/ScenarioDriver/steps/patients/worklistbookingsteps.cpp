// An appointment booked from the work list: a patient of these steps'
// own is registered, "新建预约" of the left bar books him with 李医生 at
// 15:00 through the booking dialog; the open booking window shows the row
// from the announcement and the row and its log entry are stored. Deleting
// the patient in "患者信息" then deletes the appointment with a log entry
// and the window's row goes.
#include "appointmentpatient.h"
#include "clinicdata.h"
#include "driver.h"
#include "sqlquote.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimeEdit>

namespace {

// Follows one appointment through the open booking window, the booking table and the operation
// log, first when it is made and then when its patient is deleted. WindowRow reads the window,
// while StoredId and LogRows ask the database. The first step hands the appointment's id to the
// second through remember and recall, so the second cannot run alone. The booking window opened at
// the start has to stay open through both steps.
const QString kWorklistBookingName = QStringLiteral("赵预约");
const QString kWorklistBookingMobile = QStringLiteral("13700000042");
const QString kWorklistBookingWindow = QStringLiteral("预约排班");
const QString kWorklistBookingDialog = QStringLiteral("患者预约");
const QString kPatientForm = QStringLiteral("患者信息");

// The booking window's row of the patient; -1 when none.
int WindowRow(CDriver &d)
{
    QWidget *window = d.findView(kWorklistBookingWindow);
    // A closed window must not pass for a missing row. The deletion step waits for a negative
    // result, so returning -1 here would make it succeed without having seen anything.
    if (!window)
        throw StepFailed(QStringLiteral("the window ") + kWorklistBookingWindow + QStringLiteral(" is no longer open"));
    QWidget *grid = d.child<QWidget>(window, "bookings");
    for (int row = 1; row < CDriver::rowCount(grid); ++row) {
        const QStringList texts = CDriver::rowTexts(grid, row);
        // value gives an empty string when a row has fewer than four cells, so a short row is
        // passed over instead of being read out of range.
        if (texts.value(3) == kWorklistBookingName) {
            d.note(texts.join(QLatin1Char('|')));
            return row;
        }
    }
    return -1;
}

QString StoredId(CDriver &d)
{
    // The appointment is found through the patient's name, which works only while the patient's
    // row exists. After the deletion the id has to come from recall.
    return d.sqlValue(QStringLiteral("SELECT b.id FROM booking b JOIN patient p ON p.id = b.patient WHERE p.name = %1").arg(SqlQuote(kWorklistBookingName)),
                      "id");
}

int LogRows(CDriver &d, const QString &action, const QString &id)
{
    // Counts the log entries of one action on one appointment. Callers insist on exactly 1, so a
    // missing entry and a doubled one both fail; text that is no number becomes 0 and fails too.
    return d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM operlog WHERE obj = '预约' AND oper = %1 AND obj_id = %2")
                          .arg(SqlQuote(action), SqlQuote(id)),
                      "n")
        .toInt();
}

const StepRegistrar worklistBookingBook("book 赵预约 with 新建预约 of the work list", [](Step &s) {
    // The window stays open to show what the booking announces.
    OpenFromMenu(s, QStringLiteral("常用功能"), kWorklistBookingWindow);
    s.waitFor(QStringLiteral("the window ") + kWorklistBookingWindow, [](CDriver &d) { return d.findView(kWorklistBookingWindow); });
    MakeAppointmentPatient(s, {kWorklistBookingName, QStringLiteral("男"), kWorklistBookingMobile, QStringLiteral("S0042"), true});
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("新建预约")); });
    s.waitFor(QStringLiteral("the dialog ") + kWorklistBookingDialog, [](CDriver &d) { return d.findWindow(kWorklistBookingDialog); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kWorklistBookingDialog);
        const QString shown = d.child<QLineEdit>(dialog, "name")->text();
        // The dialog fills in the name by itself. Another name means that somebody else is
        // current, and going on would book the appointment for the wrong patient.
        if (shown != kWorklistBookingName)
            throw StepFailed(QStringLiteral("the dialog books \"%1\", not the current patient").arg(shown));
        d.choose(d.child<QComboBox>(dialog, "doctor"), Text(kDoctorName));
        d.child<QTimeEdit>(dialog, "start")->setTime(QTime(15, 0));
        d.child<QTimeEdit>(dialog, "end")->setTime(QTime(15, 30));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) {
        // A box at this point means the booking did not go through. Throwing reports its text at
        // once instead of waiting for a dialog that stays open.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the booking was refused: ") + CDriver::boxText(box));
        return !d.findWindow(kWorklistBookingDialog);
    });
    s.waitFor(kWorklistBookingName + QStringLiteral(" at 15:00 in the open window"), [](CDriver &d) {
        const int row = WindowRow(d);
        // Rows of patients start at 1, so the test rejects -1 before the row is read. Cell 2 must
        // contain the time with a blank before it, so any date in front of 15:00-15:30 is left
        // unchecked.
        return row > 0 && CDriver::rowTexts(d.child<QWidget>(d.findView(kWorklistBookingWindow), "bookings"), row)
                              .value(2)
                              .contains(QStringLiteral(" 15:00-15:30"));
    });
    s.act([](CDriver &d) {
        const QString id = StoredId(d);
        if (id.isEmpty())
            throw StepFailed(QStringLiteral("no appointment of ") + kWorklistBookingName + QStringLiteral(" is stored"));
        // Read once and without waiting: when the window shows the row, the stored appointment and
        // its log entry are expected to be there already.
        if (LogRows(d, QStringLiteral("新增"), id) != 1)
            throw StepFailed(QStringLiteral("the new appointment %1 has no single log row").arg(id));
        // Kept under a key made from the patient's name; the removal step has to build the very
        // same key.
        d.remember(QStringLiteral("appointment of ") + kWorklistBookingName, id);
    });
});

const StepRegistrar worklistBookingRemove("delete 赵预约 in 患者信息 and see the appointment go", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kPatientForm);
    // findView is tested first, so shows is not asked about a view that is not there yet.
    s.waitFor(QStringLiteral("the form ") + kPatientForm + QStringLiteral(" showing ") + kWorklistBookingName,
              [](CDriver &d) { return d.findView(kPatientForm) && d.shows(d.findView(kPatientForm), kWorklistBookingName); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kPatientForm), QStringLiteral("删除患者"))); });
    s.waitFor(QStringLiteral("the question whether to delete"), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        d.note(CDriver::boxText(box));
        if (!box || !CDriver::boxText(box).contains(kWorklistBookingName))
            return false;
        // The question is answered inside the condition, and returning true straight after ends
        // the wait with this one click. The name was checked before, so a box about something else
        // is not answered with Yes.
        d.clickLater(box->button(QMessageBox::Yes));
        return true;
    });
    s.waitFor(QStringLiteral("the row of ") + kWorklistBookingName + QStringLiteral(" to leave the open window"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the deletion failed: ") + CDriver::boxText(box));
        return WindowRow(d) < 0;
    });
    s.act([](CDriver &d) {
        const QString id = d.recall(QStringLiteral("appointment of ") + kWorklistBookingName);
        // The count comes back as text, so only "0" passes; an empty answer counts as a failure.
        if (d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM booking WHERE id = %1").arg(SqlQuote(id)), "n") != QStringLiteral("0"))
            throw StepFailed(QStringLiteral("the appointment %1 is still stored").arg(id));
        // The log entry carries the appointment's id itself, so it can still be found after the
        // booking row is gone.
        if (LogRows(d, QStringLiteral("删除"), id) != 1)
            throw StepFailed(QStringLiteral("the deleted appointment %1 has no single log row").arg(id));
    });
});

} // namespace
