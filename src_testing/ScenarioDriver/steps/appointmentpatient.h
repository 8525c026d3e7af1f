// The patient an appointment scenario makes for itself through "初诊挂号":
// with today's visit or without one.
#pragma once

#include "driver.h"
#include "stepparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// Fills in and confirms the new-patient dialog with the values given, as moves added to the
// caller's step: open it from the menu, wait for it, type and confirm, wait until it is gone.
struct AppointmentPatient {
    QString name, sex, mobile, number;   // number: typed when the system offers none
    bool visit;
};

inline void MakeAppointmentPatient(Step &s, const AppointmentPatient &patient)
{
    // Static, so the lambdas can use it without capturing it.
    static const QString dialogTitle = QStringLiteral("新增患者");
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("初诊挂号"));
    s.waitFor(QStringLiteral("the new-patient dialog"), [](CDriver &d) { return d.findWindow(dialogTitle); });
    s.act([patient](CDriver &d) {
        QWidget *dialog = d.window(dialogTitle);
        auto *number = d.child<QLineEdit>(dialog, "recordNumber");
        if (number->text().trimmed().isEmpty())
            d.type(number, patient.number);
        d.type(d.child<QLineEdit>(dialog, "name"), patient.name);
        d.type(d.child<QComboBox>(dialog, "sex"), patient.sex);
        d.type(d.child<QLineEdit>(dialog, "mobile"), patient.mobile);
        // A click flips the box, so it is clicked only when it differs from visit: checked with
        // visit false gives one click, checked with visit true none.
        if (d.child<QCheckBox>(dialog, "registerToo")->isChecked() != patient.visit)
            d.click(d.child<QCheckBox>(dialog, "registerToo"));
        d.clickLater(d.child<QWidget>(dialog, "confirm"));
    });
    s.waitFor(QStringLiteral("the new-patient dialog to close"), [](CDriver &d) { return !d.findWindow(dialogTitle); });
}
