// The charge dialog "收费": F4 on the work list opens it for the current
// patient in the mode the user's rights give. The cashier types what is due
// into "本次应收" (no items yet) and the cash received, chooses the cashier
// (none is chosen for the administrator) and saves; the work list marks the visit paid, and the test then reads the
// receipt and the patient's totals.
#include "chargemoves.h"
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

namespace {

const QString kCharge = QStringLiteral("收费");

QLineEdit *Amount(CDriver &d, const char *id)
{
    return d.child<QLineEdit>(d.window(kCharge), id);
}

// A staff combo left empty gets 李医生, the clinic's doctor and cashier.
void Pick(CDriver &d, const char *id)
{
    auto *combo = d.child<QComboBox>(d.window(kCharge), id);
    if (combo->currentIndex() < 0 || combo->currentText().isEmpty())
        d.choose(combo, Text(kDoctorName));
}

const StepRegistrar charge("charge 欧'阳娜 with F4 and save the receipt", [](Step &s) {
    s.act([](CDriver &d) { d.keyLater(d.mainWindow(), Qt::Key_F4); });
    s.waitFor(QStringLiteral("the dialog ") + kCharge, [](CDriver &d) { return d.findWindow(kCharge); });
    ChargeMoves::ExpectNoCashierChosen(s);
    s.act([](CDriver &d) {
        // A doctor's account opens in pricing mode: switch to charging as the cashier would.
        if (!Amount(d, "3005")->isEnabled())
            d.click(d.child<QWidget>(d.window(kCharge), "3050"));
        Pick(d, "3043");
        d.choose(d.child<QComboBox>(d.window(kCharge), "3060"), Text(kDoctorName));
        d.type(Amount(d, "3002"), QStringLiteral("120"));
        d.type(Amount(d, "3005"), QStringLiteral("150"));
    });
    s.waitFor(QStringLiteral("30.00 change of 120.00 received"), [](CDriver &d) {
        const QString change = Amount(d, "3006")->text();
        const QString received = Amount(d, "3028")->text();
        d.note(QStringLiteral("change %1, received %2").arg(change, received));
        return change == QStringLiteral("30.00") && received == QStringLiteral("120.00");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-7-charge"), d.window(kCharge));
        d.clickLater(d.child<QWidget>(d.window(kCharge), "1181"));
    });
    s.waitFor(QStringLiteral("the question whether the receipt is right"),
              [](CDriver &d) { return d.confirmBox(QStringLiteral("确信收费记录填写正确")); });
    s.waitFor(QStringLiteral("the dialog to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return !d.findWindow(kCharge);
    });
    s.waitFor(QStringLiteral("the work list to mark the visit paid"), [](CDriver &d) {
        const QString paid = TodayCell(d, Shown(kPatients[1].name), QStringLiteral("￥"));
        d.note(QStringLiteral("￥: \"%1\"").arg(paid));
        return paid == QStringLiteral("√");
    });
});

} // namespace
