// Refunds on a new install: "启用退费管理" is off until the administrator
// ticks it on 收费管理 of 系统配置; it takes effect at the next login, when
// "新退费" and "退费管理" serve him without a right ticked by hand, and he
// approves the refund as the day does.
#include "driver.h"
#include "stepparts.h"

#include <QCheckBox>

namespace RefundSwitchSteps {
namespace {

const QString kRefundSheet = QStringLiteral("系统配置");
const QString kRefundPage = QStringLiteral("收费管理");

QCheckBox *RefundBox(CDriver &d)
{
    for (auto *box : d.window(kRefundSheet)->findChildren<QCheckBox *>(QStringLiteral("2212"))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

const StepRegistrar refundSwitch("switch on 启用退费管理 in 收费管理 of 系统配置", [](Step &s) {
    OpenSettingsPage(s, kRefundSheet, kRefundPage);
    s.waitFor(QStringLiteral("启用退费管理 shown unticked"), [](CDriver &d) {
        QCheckBox *box = RefundBox(d);
        if (!box)
            return false;
        if (box->isChecked())
            throw StepFailed(QStringLiteral("a new install has refunds switched on"));
        if (!box->text().startsWith(QStringLiteral("启用退费管理")))
            throw StepFailed(QStringLiteral("the box 2212 reads ") + box->text());
        box->setFocus(Qt::TabFocusReason);
        d.key(box, Qt::Key_Space);
        return box->isChecked();
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kRefundSheet), QStringLiteral("确定"))); });
    s.waitFor(QStringLiteral("the sheet to close"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the page refused: ") + CDriver::boxText(box));
        return !d.findWindow(kRefundSheet);
    });
    s.waitFor(QStringLiteral("ChargeRefund stored"), [](CDriver &d) {
        const QString value = d.sqlValue(QStringLiteral("SELECT strValue FROM parameter WHERE name = 'ChargeRefund'"), "strValue");
        d.note(value);
        return value == QStringLiteral("1");
    });
});

// The day's approval, played by the administrator of the new install.
const StepRegistrar refundByAdministrator("approve the refund in 退费管理 as the administrator of a new install", [](Step &s) {
    const StepBuilder *approve = FindStep(QStringLiteral("approve the refund in 退费管理 with 40.00 to the bank card"));
    if (approve)
        (*approve)(s);
    else
        s.act([](CDriver &) { throw StepFailed(QStringLiteral("the approval step is not built into the driver")); });
});

} // namespace
} // namespace RefundSwitchSteps
