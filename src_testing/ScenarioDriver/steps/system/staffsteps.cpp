// The staff editor "员工信息": a new doctor, who is also a cashier, is added and listed.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// The step opens the editor from the menu, starts a new record, fills it in and saves it, then
// closes the editor once the name shows there. Clicks are followed by waits, because their effect
// is seen only in a later pass. The name comes from the shared clinic data, so other steps can
// find the same doctor by it.
const QString kStaffWindow = QStringLiteral("员工信息");

const StepRegistrar addDoctor("add the doctor 李医生 in the staff editor", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("员工管理"));
    s.waitFor(QStringLiteral("the staff editor"), [](CDriver &d) { return d.findWindow(kStaffWindow); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kStaffWindow), QStringLiteral("新增"))); });
    // Saving later depends on this: the fields are filled only after the new record has cleared
    // the name.
    s.waitFor(QStringLiteral("an empty name field"),
              [](CDriver &d) { return d.child<QLineEdit>(d.window(kStaffWindow), "name")->text().isEmpty(); });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kStaffWindow);
        d.type(d.child<QLineEdit>(editor, "name"), Text(kDoctorName));
        d.type(d.child<QLineEdit>(editor, "no"), QStringLiteral("D01"));
        d.type(d.child<QLineEdit>(editor, "position"), QStringLiteral("医生"));
        // Both ticks go to the same field, one call for each role.
        d.tick(d.field(editor, QStringLiteral("业务分类")), QStringLiteral("医生"));
        // A small clinic: the doctor also takes the money.
        d.tick(d.field(editor, QStringLiteral("业务分类")), QStringLiteral("前台、收款员"));
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("the doctor listed in the editor"),
              [](CDriver &d) { return d.shows(d.window(kStaffWindow), Text(kDoctorName)); });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-2-staff"), d.window(kStaffWindow));
        d.clickLater(d.button(d.window(kStaffWindow), QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kStaffWindow); });
});

} // namespace
