// The doctors' work picker "医生工作情况", opened by "医" of the new-patient
// dialog: choosing 李医生 puts him into the doctor box; the dialog is then
// cancelled, so nothing is stored.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>

namespace {

// Registers one step that picks a doctor through a second window and checks that the choice
// arrives in the dialog beneath it. The new-patient dialog stays open throughout, as the picker is
// opened from it and its doctor box receives the name.
const QString kDocListNewPatient = QStringLiteral("新增患者");
const QString kDocList = QStringLiteral("医生工作情况");

const StepRegistrar pickDoctor("pick 李医生 through 医 in 初诊挂号 and cancel", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("初诊挂号"));
    s.waitFor(QStringLiteral("the new-patient dialog"), [](CDriver &d) { return d.findWindow(kDocListNewPatient); });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kDocListNewPatient), "doctorList")); });
    ClickCellWhenShown(s, QStringLiteral("the picker ") + kDocList + QStringLiteral(" with 李医生"), [](CDriver &d) {
        QWidget *picker = d.findWindow(kDocList);
        // While the picker is not there yet the list is empty, the loop is skipped and an empty
        // cell is returned.
        for (QWidget *grid : picker ? d.grids(picker) : QList<QWidget *>()) {
            const int row = GridRow(grid, 0, Text(kDoctorName));
            // Row 0 is not accepted as the doctor's row, nor is a negative result; the search then
            // goes on in the next grid.
            if (row > 0) {
                d.note(CDriver::rowTexts(grid, row).join(u' '));
                return ShownCell{grid, row, 0};
            }
        }
        return ShownCell{};
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kDocList), QStringLiteral("选择医生"))); });
    s.waitFor(QStringLiteral("李医生 in the doctor box"), [](CDriver &d) {
        // The box is read only once the picker has gone, and its text must equal the doctor's name
        // exactly.
        if (d.findWindow(kDocList))
            return false;
        const QString chosen = d.child<QComboBox>(d.window(kDocListNewPatient), "triageDoctor")->currentText();
        d.note(chosen);
        return chosen == Text(kDoctorName);
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kDocListNewPatient), "cancel")); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kDocListNewPatient); });
});

} // namespace
