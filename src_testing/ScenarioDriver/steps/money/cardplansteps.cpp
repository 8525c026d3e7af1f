// "折扣方案" under 设置: the card type 金卡 made in the plan editor, 90 % on
// the whole bill with 80 % on 洗牙, the special discount entered in its own
// editor and saved with the plan.
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

// Works through two nested dialogs: the plan's own fields are filled first, then the editor for
// one special discount is opened from the plan, saved and closed. Control returns to the plan,
// whose grid must show the new discount before the plan itself is saved. The discount editor's 保存
// and the plan's button are two separate saves, and the step makes them in that order.
const QString kPlanEditor = QStringLiteral("折扣方案设置");
const QString kItemEditor = QStringLiteral("折扣方案明细设置");

const StepRegistrar goldPlan("make the card type 金卡 with 80% on 洗牙 in 折扣方案", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), QStringLiteral("折扣方案"));
    s.waitFor(QStringLiteral("the dialog ") + kPlanEditor, [](CDriver &d) { return d.findWindow(kPlanEditor) != nullptr; });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kPlanEditor);
        // Clicked before the fields are filled, so that what follows is typed for the new plan.
        d.click(d.child<QWidget>(dialog, "button2113"));
        d.type(d.child<QLineEdit>(dialog, "edit2002"), QStringLiteral("金卡"));
        d.type(d.child<QLineEdit>(dialog, "edit2046"), QStringLiteral("90"));
        d.click(d.child<QRadioButton>(dialog, "radio2103"));
        d.type(d.child<QLineEdit>(dialog, "edit2013"), QStringLiteral("1"));
        // The click is posted as the last act here, since it opens the second dialog.
        d.clickLater(d.child<QWidget>(dialog, "button1004"));
    });
    s.waitFor(QStringLiteral("the dialog ") + kItemEditor, [](CDriver &d) { return d.findWindow(kItemEditor) != nullptr; });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kItemEditor);
        // The choices go from the kind of discount to the group 门诊项目 and then to the item 洗牙
        // within it, so their order is kept.
        d.choose(d.child<QWidget>(editor, "combo2039"), QStringLiteral("收费明细打折"));
        d.choose(d.child<QWidget>(editor, "combo2040"), QStringLiteral("门诊项目"));
        d.choose(d.child<QWidget>(editor, "combo2041"), QStringLiteral("洗牙"));
        d.click(d.child<QRadioButton>(editor, "radio2116"));
        d.type(d.child<QLineEdit>(editor, "edit2042"), QStringLiteral("80"));
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("洗牙 at 折扣率：80% in the plan's special discounts"), [](CDriver &d) {
        if (d.findWindow(kItemEditor))
            return false;
        // Row 1 is the first below the header, so the check expects 洗牙 to be the plan's first
        // special discount. The rate typed as 80 has to come back as 折扣率：80%.
        const QStringList cells = CDriver::rowTexts(d.child<QWidget>(d.window(kPlanEditor), "grid3100"), 1);
        d.note(cells.join(u' '));
        return cells.value(2) == QStringLiteral("洗牙") && cells.value(3) == QStringLiteral("折扣率：80%");
    });
    // Saves the whole plan; until now only the discount editor has been confirmed.
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kPlanEditor), "button2110")); });
    AnswerBox(s, QStringLiteral("方案保存成功!"), QMessageBox::Ok);
    s.act([](CDriver &d) { d.window(kPlanEditor)->close(); });
    s.waitFor(QStringLiteral("the dialog ") + kPlanEditor + QStringLiteral(" closed"),
              [](CDriver &d) { return !d.findWindow(kPlanEditor); });
});

} // namespace
