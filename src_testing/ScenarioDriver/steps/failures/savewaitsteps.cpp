// A save that waits for a row another connection holds, and 保存 clicked
// again while "正在保存…" shows: the click is dropped, the save ends once
// the row is let go, and the change is stored once.
#include "driver.h"
#include "registerhands.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace SaveWaitSteps {
namespace {

// Makes a save block on a locked row and clicks 保存 a second time during the wait. A held SELECT …
// FOR UPDATE keeps the row locked, the visible notice proves that the save is waiting, and only
// then come the second click and the release. The step ends by reading the titles straight from
// the table. It needs the repair 综合治疗台 in the first row and nothing unsaved when it starts.
const QString kRepairs = QStringLiteral("器械维修");
const QString kHeldTitle = QStringLiteral("牙椅");
constexpr int kTitleColumn = 1;

QWidget *Repairs(CDriver &d)
{
    QWidget *view = d.findView(kRepairs);
    if (!view)
        throw StepFailed(QStringLiteral("the view 器械维修 is not open"));
    return view;
}

QWidget *RepairGrid(CDriver &d)
{
    return d.child<QWidget>(Repairs(d), "grid");
}

// Looks through all widgets of the application, so the notice is found whatever its parent is.
// Visibility counts as well, because a hidden notice may still exist.
bool SavingShown()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("savingNotice") && widget->isVisible())
            return true;
    }
    return false;
}

const StepRegistrar heldRepair("rename the repair in 器械维修 while another connection holds its row, click 保存 again while it waits, and see it stored once",
                               [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), kRepairs);
    s.waitFor(QStringLiteral("the repair in the first row, nothing to save"), [](CDriver &d) {
        return d.findView(kRepairs) && CDriver::rowTexts(RepairGrid(d), 1).value(kTitleColumn) == QStringLiteral("综合治疗台")
               && !d.button(Repairs(d), QStringLiteral("保存"))->isEnabled();
    });
    s.act([](CDriver &d) { EditRegisterCell(RepairGrid(d), 1, kTitleColumn); });
    s.waitFor(QStringLiteral("the title's editor"), [](CDriver &d) { return OpenRegisterEditor<QLineEdit>(RepairGrid(d)); });
    s.act([](CDriver &d) {
        QLineEdit *edit = OpenRegisterEditor<QLineEdit>(RepairGrid(d));
        d.type(edit, kHeldTitle);
        d.key(edit, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("保存 offered"), [](CDriver &d) { return d.button(Repairs(d), QStringLiteral("保存"))->isEnabled(); });
    s.act([](CDriver &d) {
        // The lock has to be taken before the click; otherwise the save could finish without ever
        // waiting. The statement has no WHERE, so it covers every repair.
        d.hold(QStringLiteral("SELECT title FROM device_maintenance FOR UPDATE"));
        d.clickLater(d.button(Repairs(d), QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("正在保存… while the row is held"), [](CDriver &) { return SavingShown(); });
    // The cashier's second click: dropped, not kept for after the save.
    s.actInWait([](CDriver &d) {
        QAbstractButton *save = d.button(Repairs(d), QStringLiteral("保存"));
        // mouseClick delivers its events before it returns, so the click arrives while the row is
        // still held. Letting go first could allow the save to end before the click.
        QTest::mouseClick(save, Qt::LeftButton, Qt::NoModifier, save->rect().center());
        d.letGo();
    });
    s.waitFor(QStringLiteral("the save ended, nothing left to save"), [](CDriver &d) {
        // Both signs are needed: the notice gone shows that the wait is over, and the disabled
        // button that no edit is left unsaved.
        return !SavingShown() && !d.button(Repairs(d), QStringLiteral("保存"))->isEnabled();
    });
    s.act([](CDriver &d) {
        // GROUP_CONCAT joins the titles of all rows with commas, so one comparison checks both
        // text and count: a second row would give 牙椅,牙椅 and fail.
        const QString stored = d.sqlValue(QStringLiteral("SELECT GROUP_CONCAT(title) AS titles FROM device_maintenance"), "titles");
        if (stored != kHeldTitle)
            throw StepFailed(QStringLiteral("device_maintenance holds \"%1\"").arg(stored));
    });
});

} // namespace
} // namespace SaveWaitSteps
