// Registering new patients through "初诊挂号": the new-patient dialog with
// its registration, then the patient's row in today's work list.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Fills in and confirms the new-patient dialog for one ScenarioPatient, then waits until the
// dialog is gone and the name stands in the main window. RegisterNewPatient lies outside the
// unnamed namespaces and so can be called from other files, while the three steps here call it
// with kPatients[0] to [2]. It also remembers each record number for later steps.
const QString kDialogTitle = QStringLiteral("新增患者");

} // namespace

void RegisterNewPatient(Step &s, const ScenarioPatient &patient, const char *sex)
{
    const QString name = Text(patient.name);
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("初诊挂号"));
    s.waitFor(QStringLiteral("the new-patient dialog"), [](CDriver &d) { return d.findWindow(kDialogTitle); });
    s.act([patient, sex, name](CDriver &d) {
        QWidget *dialog = d.window(kDialogTitle);
        auto *number = d.child<QLineEdit>(dialog, "recordNumber");
        // A number already in the field is kept; the patient's own is typed only into an empty
        // one.
        if (number->text().trimmed().isEmpty())
            d.type(number, Text(patient.number));
        // Takes what the field really holds, whichever way it got there, and must run before the
        // dialog closes. The key uses the name as Text gives it, and a later recall must build the
        // same key.
        d.remember(QStringLiteral("record number of ") + name, number->text().trimmed());
        d.type(d.child<QLineEdit>(dialog, "name"), name);
        d.type(d.child<QComboBox>(dialog, "sex"), Text(sex));
        d.type(d.child<QLineEdit>(dialog, "mobile"), Text(patient.mobile));
        d.type(d.child<QLineEdit>(dialog, "address"), Text(patient.address));
        d.screenshot(QStringLiteral("clinic-day-3-new-patient"), dialog);
        d.clickLater(d.child<QWidget>(dialog, "confirm"));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kDialogTitle); });
    // The lists are searched for the name as Shown gives it, which need not equal the text typed
    // above.
    const QString shown = Shown(patient.name);
    s.waitFor(shown + QStringLiteral(" in the work lists"), [shown](CDriver &d) { return d.shows(d.mainWindow(), shown); });
}

namespace {

const StepRegistrar first("register 王小明 through 初诊挂号",
                          [](Step &s) { RegisterNewPatient(s, kPatients[0], "男"); });
const StepRegistrar second("register 欧'阳娜 through 初诊挂号",
                           [](Step &s) { RegisterNewPatient(s, kPatients[1], "女"); });
const StepRegistrar third("register 王晓梅 through 初诊挂号", [](Step &s) {
    RegisterNewPatient(s, kPatients[2], "女");
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-4-work-list")); });
});

} // namespace
