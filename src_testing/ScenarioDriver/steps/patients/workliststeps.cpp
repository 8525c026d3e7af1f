// The day's registrations in today's work list: triage one to the doctor,
// accept and finish another, reading the list's cells as the desk sees them.
// Each step works on the patient a quick search just made current.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>

namespace {

// Each step presses a button of the bar and then waits until today's list shows the result.
// WaitForCell is the shared check: it reads one cell by patient and column heading and lets the
// caller's function judge the text. The steps do not select anybody, so the patient whose name
// they check must already be the current one when they start.
const QString kTriageTitle = QStringLiteral("分诊");
const QString kDoctorColumn = QStringLiteral("接诊医生");
const QString kFinishedColumn = QStringLiteral("完成时间");

void WaitForCell(Step &s, const QString &patient, const QString &heading, std::function<bool(const QString &)> holds,
                 const QString &what)
{
    // The condition captures by value and so owns copies of the strings and of holds, independent
    // of the caller's temporaries. The reading is noted each time, which leaves the last cell text
    // on record if the wait fails.
    s.waitFor(QStringLiteral("%1 of %2 %3").arg(heading, patient, what), [=](CDriver &d) {
        const QString cell = TodayCell(d, patient, heading);
        d.note(QStringLiteral("%1: \"%2\"").arg(heading, cell));
        return holds(cell);
    });
}

const StepRegistrar triage("triage 王晓梅 to 李医生", [](Step &s) {
    const QString patient = Shown(kPatients[2].name);
    s.act([](CDriver &d) { d.barClickLater(kTriageTitle); });
    s.waitFor(QStringLiteral("the triage dialog"), [](CDriver &d) { return d.findWindow(kTriageTitle); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kTriageTitle);
        d.choose(d.child<QComboBox>(dialog, "triageDoctor"), QStringLiteral("李医生"));
        d.clickLater(d.child<QWidget>(dialog, "confirm"));
    });
    s.waitFor(QStringLiteral("the triage dialog to close"), [](CDriver &d) { return !d.findWindow(kTriageTitle); });
    WaitForCell(s, patient, kDoctorColumn, [](const QString &cell) { return cell == QStringLiteral("李医生"); },
                QStringLiteral("to show 李医生"));
});

const StepRegistrar acceptFinish("accept and finish 王小明 from the work list", [](Step &s) {
    const QString patient = Shown(kPatients[0].name);
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("接诊")); });
    // Any name is accepted, since it depends on who is logged in, whereas triage expects one given
    // doctor.
    WaitForCell(s, patient, kDoctorColumn, [](const QString &cell) { return !cell.isEmpty(); },
                QStringLiteral("to name the accepting user"));
    // Finishing is pressed only after the list shows the acceptance, so the two actions cannot
    // overtake each other.
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("完成")); });
    WaitForCell(s, patient, kFinishedColumn, [](const QString &cell) { return !cell.isEmpty(); },
                QStringLiteral("to show the time"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-5-treated")); });
});

} // namespace
