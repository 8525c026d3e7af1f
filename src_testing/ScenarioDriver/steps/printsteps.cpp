// The print service offers its settings button to a user with the right,
// and its format designer "打印配置" moves a format's margin.
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>

namespace {

// Registers two steps that drive the print service through its menu and its designer view. The
// first ends with 打印设置 showing on the bar; the second opens the designer by itself, picks a
// format, changes the margin in a modal dialog, saves and closes the view. 保存格式 serves as its
// progress signal: enabled once the format has changed, disabled once it is saved.
const QString kDesigner = QStringLiteral("打印配置");

const StepRegistrar printSetup("the setup menu offers 打印设置", [](Step &s) {
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("设置")); });
    s.waitFor(QStringLiteral("the button 打印设置"), [](CDriver &d) { return d.barShows(QStringLiteral("打印设置")); });
});

// Qt's own page setup dialog: its unit list starts with millimetres.
const StepRegistrar designerMargin("set the left margin of 收费收据's format to 20 mm in 页面设置 of 打印配置", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), QStringLiteral("打印设置"));
    s.waitFor(QStringLiteral("the view 打印配置"), [](CDriver &d) { return d.findView(kDesigner) != nullptr; });
    s.act([](CDriver &d) {
        QWidget *view = d.findView(kDesigner);
        d.choose(d.child<QComboBox>(view, "kindList"), QStringLiteral("收费收据"));
        d.choose(d.child<QComboBox>(view, "formatList"), QStringLiteral("收费收据-标准"));
        d.clickLater(d.button(view, QStringLiteral("页面设置")));
    });
    // The check also does the work: until both the margin field and the button box are found it
    // returns false and touches nothing, then it types, posts the OK click and returns true in the
    // same pass.
    s.waitFor(QStringLiteral("the page setup dialog"), [](CDriver &d) {
        QWidget *dialog = d.modal();
        auto *left = dialog ? dialog->findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin")) : nullptr;
        auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
        if (!left || !buttons)
            return false;
        // The unit goes first because a number typed under another unit would mean 20 of that
        // unit, not 20 mm.
        if (auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("unitCombo")))
            unit->setCurrentIndex(0);
        d.type(left, QStringLiteral("20"));
        d.clickLater(buttons->button(QDialogButtonBox::Ok));
        return true;
    });
    s.waitFor(QStringLiteral("保存格式 enabled"), [](CDriver &d) {
        return d.button(d.findView(kDesigner), QStringLiteral("保存格式"))->isEnabled();
    });
    s.act([](CDriver &d) {
        QWidget *view = d.findView(kDesigner);
        d.click(d.button(view, QStringLiteral("保存格式")));
        d.screenshot(QStringLiteral("print-designer"), view);
    });
    s.waitFor(QStringLiteral("保存格式 disabled after the save"), [](CDriver &d) {
        return !d.button(d.findView(kDesigner), QStringLiteral("保存格式"))->isEnabled();
    });
    CloseView(s, kDesigner);
});

} // namespace
