// The charge module's settings: the page "票据号、缴费方式" of the clinic's
// settings sheet "系统配置" renames and switches on a payment method.
#include "driver.h"
#include "stepparts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>

namespace {

const QString kSheet = QStringLiteral("系统配置");
const QString kPage = QStringLiteral("票据号、缴费方式");
const QString kMethodName = QStringLiteral("支付宝");   // the third method, "其他1" before

// Other pages can be children of the same sheet, so both visibility and the exact title decide. It
// throws until the page's tab has been brought to the front.
QWidget *Page(CDriver &d)
{
    for (QWidget *w : d.window(kSheet)->findChildren<QWidget *>())
        if (w->isVisible() && w->windowTitle() == kPage)
            return w;
    throw StepFailed(QStringLiteral("the page ") + kPage + QStringLiteral(" is not shown"));
}

const StepRegistrar payment("rename and switch on a payment method on 票据号、缴费方式 of 系统配置", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), kSheet);
    s.waitFor(QStringLiteral("the sheet ") + kSheet, [](CDriver &d) { return d.findWindow(kSheet); });
    s.act([](CDriver &d) {
        auto *tabs = d.window(kSheet)->findChild<QTabBar *>();
        // A sheet without a tab bar skips the loop and ends in the same failure as one lacking the
        // tab.
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (tabs->tabText(i) == kPage) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
                return;
            }
        }
        throw StepFailed(QStringLiteral("the sheet has no tab ") + kPage);
    });
    // The step starts from the defaults: on a database where the method is already renamed, this
    // wait cannot be met.
    s.waitFor(QStringLiteral("the default names on the page"), [](CDriver &d) {
        QWidget *page = Page(d);
        const QString name = d.child<QLineEdit>(page, "1005")->text();
        d.note(name);
        return name == QStringLiteral("其他1") && d.child<QLineEdit>(page, "2120")->text() == QStringLiteral("6");
    });
    s.act([](CDriver &d) {
        QWidget *page = Page(d);
        d.type(d.child<QLineEdit>(page, "1005"), kMethodName);
        auto *enable = d.child<QCheckBox>(page, "2077");
        // Space goes to the box as a user's key would, so it is given the focus first. The key
        // toggles: a box already ticked would be cleared, and the check below would then fail the
        // step.
        enable->setFocus(Qt::TabFocusReason);
        d.key(enable, Qt::Key_Space);
        if (!enable->isChecked())
            throw StepFailed(QStringLiteral("the method's box did not tick"));
        d.clickLater(d.button(d.window(kSheet), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the sheet to close"), [](CDriver &d) {
        // A message shown instead of the sheet closing fails the step with its text.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the page refused: ") + CDriver::boxText(box));
        return !d.findWindow(kSheet);
    });
    // Read from the parameter table, not from the page, so the names typed must really have been
    // saved. The mask is compared as text and whole: the third method alone is 1 << 2 = 4, while a
    // further method switched on, as in 5 or 6, would not match.
    s.waitFor(QStringLiteral("the name and the switch stored"), [](CDriver &d) {
        const QString name = d.sqlValue(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargePayment3'"),
                                        "strValue");
        const QString mask = d.sqlValue(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargePayment'"),
                                        "strValue");
        d.note(name + QStringLiteral(", mask ") + mask);
        return name == kMethodName && mask == QStringLiteral("4");
    });
});

} // namespace
