// The charge dialog "收费": F4 on the work list opens it for the current
// patient in the mode the user's rights give; in charging mode the cash
// typed over what is due (nothing yet) comes back as change.
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>

namespace {

const QString kCharge = QStringLiteral("收费");

QLineEdit *Amount(CDriver &d, const char *id)
{
    return d.child<QLineEdit>(d.window(kCharge), id);
}

const StepRegistrar charge("open 收费 with F4 and type the cash", [](Step &s) {
    s.act([](CDriver &d) { d.keyLater(d.mainWindow(), Qt::Key_F4); });
    s.waitFor(QStringLiteral("the dialog ") + kCharge, [](CDriver &d) { return d.findWindow(kCharge); });
    s.act([](CDriver &d) {
        // A doctor's account opens in pricing mode: switch to charging as the cashier would.
        if (!Amount(d, "3005")->isEnabled())
            d.click(d.child<QWidget>(d.window(kCharge), "3050"));
        d.type(Amount(d, "3005"), QStringLiteral("50"));
    });
    s.waitFor(QStringLiteral("50.00 change"), [](CDriver &d) {
        const QString change = Amount(d, "3006")->text();
        d.note(QStringLiteral("change %1, received %2").arg(change, Amount(d, "3028")->text()));
        return change == QStringLiteral("50.00");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-7-charge"), d.window(kCharge));
        d.keyLater(d.window(kCharge), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kCharge); });
});

} // namespace
