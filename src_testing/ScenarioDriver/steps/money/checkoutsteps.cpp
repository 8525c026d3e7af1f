// The checkout desk "收银台", opened from its menu entry: both lists and the
// count of today's paid receipts are shown, and "新收费" opens the charge
// dialog for a new receipt, with no cashier chosen for the administrator.
#include "chargemoves.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>

namespace {

const QString kCheckoutDesk = QStringLiteral("收银台");
const QString kCheckoutCharge = QStringLiteral("收费");

const StepRegistrar checkout("open 收银台 and start a new receipt from it", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kCheckoutDesk);
    s.waitFor(QStringLiteral("the view ") + kCheckoutDesk, [](CDriver &d) { return d.findView(kCheckoutDesk); });
    s.waitFor(QStringLiteral("the unpaid and today's paid lists"), [](CDriver &d) {
        QWidget *desk = d.findView(kCheckoutDesk);
        const QString count = d.child<QWidget>(desk, "5002")->property("text").toString();
        const int paidRows = CDriver::rowCount(d.child<QWidget>(desk, "20005")) - 1;   // below the header
        d.note(QStringLiteral("%1 unpaid, %2 paid today, count shown %3")
                   .arg(CDriver::rowCount(d.child<QWidget>(desk, "2121")) - 1)
                   .arg(paidRows)
                   .arg(count));
        return d.shows(desk, QStringLiteral("未收费列表")) && d.shows(desk, QStringLiteral("今日收费列表"))
               && count == QString::number(paidRows);
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-7b-checkout-desk"));
        d.clickLater(d.button(d.findView(kCheckoutDesk), QStringLiteral("新收费")));
    });
    s.waitFor(QStringLiteral("the dialog ") + kCheckoutCharge, [](CDriver &d) { return d.findWindow(kCheckoutCharge); });
    ChargeMoves::ExpectNoCashierChosen(s);
    s.act([](CDriver &d) { d.keyLater(d.window(kCheckoutCharge), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kCheckoutCharge); });
});

} // namespace
