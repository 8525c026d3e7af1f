// The basic-information form "患者信息" of the patient registered last (the
// current one): change the address, save, close, reopen and see it.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

// Registers one step that changes the current patient's address in the form, then closes the form,
// opens it again and reads the address from the new one. The save button turning grey is taken as
// the sign that the save is done, so the form is closed only after that. The step needs
// kPatients[2] to be the current patient and stops with StepFailed when the form does not show her
// name.
const QString kPatientInfoForm = QStringLiteral("患者信息");
const QString kNewAddress = QStringLiteral("海淀区中关村四号");

void PatientInfoOpenForm(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kPatientInfoForm);
    s.waitFor(QStringLiteral("the form ") + kPatientInfoForm, [](CDriver &d) { return d.findView(kPatientInfoForm); });
}

// Looks the field up afresh on each call, so no pointer outlives the closed form. A field of
// another class throws, which lets callers use the result unchecked.
QLineEdit *Address(CDriver &d)
{
    auto *edit = qobject_cast<QLineEdit *>(d.field(d.findView(kPatientInfoForm), QStringLiteral("地址")));
    if (!edit)
        throw StepFailed(QStringLiteral("the address field is no edit"));
    return edit;
}

const StepRegistrar changeAddress("change the address in 患者信息 and see it after reopening", [](Step &s) {
    PatientInfoOpenForm(s);
    s.act([](CDriver &d) {
        QWidget *form = d.findView(kPatientInfoForm);
        if (!d.shows(form, Text(kPatients[2].name)))
            throw StepFailed(QStringLiteral("the form does not show the patient registered last, ") +
                             Text(kPatients[2].name));
        d.type(Address(d), kNewAddress);
        d.clickLater(d.button(form, QStringLiteral("保存修改")));
    });
    s.waitFor(QStringLiteral("the save button to grey out"),
              [](CDriver &d) { return !d.button(d.findView(kPatientInfoForm), QStringLiteral("保存修改"))->isEnabled(); });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-5-patient-info"));
        QWidget *form = d.findView(kPatientInfoForm);
        QWidget *frame = form->parentWidget();
        while (frame && !qobject_cast<QMdiSubWindow *>(frame))
            frame = frame->parentWidget();
        // Without an enclosing QMdiSubWindow the climb ends at null, and the form itself is closed
        // instead.
        QWidget *closing = frame ? frame : form;
        // Queued so that the act returns before the close runs; with closing as context, Qt drops
        // the call if the widget is destroyed first.
        QTimer::singleShot(0, closing, [closing] { closing->close(); });
    });
    s.waitFor(QStringLiteral("the form to close"), [](CDriver &d) { return !d.findView(kPatientInfoForm); });
    PatientInfoOpenForm(s);
    s.waitFor(QStringLiteral("the new address shown"), [](CDriver &d) {
        d.note(Address(d)->text());
        return Address(d)->text() == kNewAddress;
    });
});

} // namespace
