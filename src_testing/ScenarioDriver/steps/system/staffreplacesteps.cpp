// Replacing a worker in the staff editor "员工信息": 张离职 is added as one
// who has left; later he is picked with 李医生 in the list ("显示离职员工"),
// and "员工替换" hands everything he signed to 李医生.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"
#include "upkeepdata.h"

#include "sqlquote.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Two registered steps drive the editor through the same open and close helpers. The first stores
// a worker and ends only once the database holds him as inactive. The second needs that worker,
// 李医生, and the receipt and plan looked up at its end; it selects both names in one grid, starts
// the replacement, answers its two boxes and then reads the signatures from the database. Each
// click that changes the editor is followed by a wait for its effect, so the next action finds the
// state it needs.
const QString kStaffReplaceEditor = QStringLiteral("员工信息");
constexpr int kStaffReplaceNameColumn = 1;

void StaffReplaceOpenEditor(Step &s)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("员工管理"));
    s.waitFor(QStringLiteral("the staff editor"), [](CDriver &d) { return d.findWindow(kStaffReplaceEditor); });
}

// Waits until the window can no longer be found, so a following step does not meet a leftover
// editor under the same title.
void StaffReplaceCloseEditor(Step &s)
{
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kStaffReplaceEditor), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kStaffReplaceEditor); });
}

QString WorkerId(CDriver &d, const QString &name)
{
    return d.sqlValue(QStringLiteral("SELECT id FROM worker WHERE name = %1").arg(SqlQuote(name)), "id");
}

const StepRegistrar addLeaver("add 张离职, who has left, in the staff editor", [](Step &s) {
    StaffReplaceOpenEditor(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kStaffReplaceEditor), QStringLiteral("新增"))); });
    // Typing starts only when the name field is empty, so the new name does not go into a field
    // still showing another worker's.
    s.waitFor(QStringLiteral("an empty name field"),
              [](CDriver &d) { return d.child<QLineEdit>(d.window(kStaffReplaceEditor), "name")->text().isEmpty(); });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kStaffReplaceEditor);
        d.type(d.child<QLineEdit>(editor, "name"), Text(kLeaver));
        d.type(d.child<QLineEdit>(editor, "no"), QStringLiteral("D09"));
        d.tick(d.field(editor, QStringLiteral("业务分类")), QStringLiteral("医生"));
        // Space, as the button may be wider than what takes a click.
        d.keyLater(d.button(editor, QStringLiteral("离职")), Qt::Key_Space);
    });
    // Leaving may be explained first.
    s.waitFor(QStringLiteral("离职 chosen"), [](CDriver &d) {
        // Answering the box returns false, so the wait goes on until a later pass finds no box and
        // the button checked.
        if (QMessageBox *box = d.messageBox()) {
            d.clickLater(box->button(QMessageBox::Ok));
            return false;
        }
        return static_cast<QRadioButton *>(d.button(d.window(kStaffReplaceEditor), QStringLiteral("离职")))->isChecked();
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kStaffReplaceEditor), QStringLiteral("保存"))); });
    s.waitFor(QStringLiteral("张离职 stored as one who has left"), [](CDriver &d) {
        // A box at this point ends the step with its own text, rather than leaving the wait to run
        // out.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return d.sqlValue(QStringLiteral("SELECT bActive FROM worker WHERE name = %1").arg(SqlQuote(Text(kLeaver))),
                          "bActive")
               == QStringLiteral("0");
    });
    StaffReplaceCloseEditor(s);
});

const StepRegistrar replace("replace 张离职 by 李医生 in the staff editor", [](Step &s) {
    StaffReplaceOpenEditor(s);
    s.act([](CDriver &d) { d.key(d.button(d.window(kStaffReplaceEditor), QStringLiteral("显示离职员工")), Qt::Key_Space); });
    // Found by a wait, clicked by an act: an act waits for no save's wait to run.
    const auto bothListed = [](CDriver &d) -> QWidget * {
        // Both names must be in the same grid, as the two rows are selected together; a grid with
        // only one of them is passed over.
        for (QWidget *grid : d.grids(d.window(kStaffReplaceEditor)))
            if (GridRow(grid, kStaffReplaceNameColumn, Text(kLeaver)) >= 0 && GridRow(grid, kStaffReplaceNameColumn, Text(kDoctorName)) >= 0)
                return grid;
        return nullptr;
    };
    s.waitFor(QStringLiteral("张离职 and 李医生 listed"), [bothListed](CDriver &d) { return bothListed(d) != nullptr; });
    s.act([bothListed](CDriver &d) {
        // The grid is looked up afresh, since the list may have changed between the wait and this
        // act.
        QWidget *grid = bothListed(d);
        if (!grid)
            throw StepFailed(QStringLiteral("张离职 and 李医生 are no longer listed"));
        ClickCell(grid, GridRow(grid, kStaffReplaceNameColumn, Text(kLeaver)), kStaffReplaceNameColumn);
        // Ctrl is held so that this click adds 李医生 to the selection instead of dropping 张离职 from
        // it.
        ClickCell(grid, GridRow(grid, kStaffReplaceNameColumn, Text(kDoctorName)), kStaffReplaceNameColumn, Qt::ControlModifier);
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-17-staff-replacement"), d.window(kStaffReplaceEditor));
        d.clickLater(d.button(d.window(kStaffReplaceEditor), QStringLiteral("员工替换(被替换员工先要设置为离职状态）")));
    });
    // The boxes come in this order: the first names 李医生 as the one who takes over, the second
    // reports the replacement done.
    AnswerBox(s, QStringLiteral("替换为员工:") + Text(kDoctorName), QMessageBox::Ok);
    AnswerBox(s, QStringLiteral("员工替换完成：%1 的业务数据已全部替换为 %2").arg(Text(kLeaver), Text(kDoctorName)), QMessageBox::Ok);
    s.waitFor(QStringLiteral("his receipt and plan signed by 李医生"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the replacement failed: ") + CDriver::boxText(box));
        const QString doctor = WorkerId(d, Text(kDoctorName));
        const QString signedBy =
            d.sqlValue(QStringLiteral("SELECT CONCAT(r.Server, '|', p.counselor) AS ids FROM receipt r, treat_plan p "
                                      "WHERE r.id = %1 AND p.id = %2")
                           .arg(SqlQuote(Text(kLeaverReceipt)), SqlQuote(Text(kLeaverPlan))),
                       "ids");
        d.note(QStringLiteral("signed by %1, 李医生 is %2").arg(signedBy, doctor));
        // With 李医生 stored under id 12, only "12|12" passes; "9|12" would mean the receipt still
        // carries another id. The test for an empty id keeps two empty signatures, read as "|",
        // from passing when no doctor is found.
        return !doctor.isEmpty() && signedBy == doctor + QLatin1Char('|') + doctor;
    });
    StaffReplaceCloseEditor(s);
});

} // namespace
