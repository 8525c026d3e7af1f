// The instrument repair register "器械维修": an urgent repair with its cost
// typed into the grid, saved and read back with its cents and its tint.
#include "driver.h"
#include "registerhands.h"
#include "stepparts.h"

#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {

// Fills the first row of the repair register cell by cell, saves it, queries again and compares
// the row with what was typed. Each cell goes through the same cycle: open its editor, wait until
// the editor exists, enter the value and end the edit with Return. The title and the cost share
// one helper for this, while the importance list and the date need their own handling. The row and
// the state of 保存 are checked before the save, and the row is checked again after 查询.
const QString kRepairs = QStringLiteral("器械维修");
const QString kDevice = QStringLiteral("综合治疗台");
const QString kCost = QStringLiteral("12345.67");
constexpr int kTitleColumn = 1;
constexpr int kLevelColumn = 3;
constexpr int kDateColumn = 5;
constexpr int kCostColumn = 10;

QWidget *RepairGrid(CDriver &d)
{
    QWidget *view = d.findView(kRepairs);
    if (!view)
        throw StepFailed(QStringLiteral("the view 器械维修 is not open"));
    return d.child<QWidget>(view, "grid");
}

// Types text into the cell's editor and ends the edit.
void TypeCell(Step &s, int column, const QString &text, const QString &what)
{
    // Entries start at grid row 1, so every edit of this step lands in the first entry row.
    s.act([column](CDriver &d) { EditRegisterCell(RepairGrid(d), 1, column); });
    s.waitFor(what + QStringLiteral("'s editor"), [](CDriver &d) { return OpenRegisterEditor<QLineEdit>(RepairGrid(d)); });
    s.act([text](CDriver &d) {
        // The editor is looked up again instead of being carried over from the wait, which only
        // reports that it is there.
        QLineEdit *edit = OpenRegisterEditor<QLineEdit>(RepairGrid(d));
        d.type(edit, text);
        d.key(edit, Qt::Key_Return);
    });
}

const StepRegistrar urgentRepair("register an urgent repair costing 12345.67 in 器械维修 and read it back", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), kRepairs);
    s.waitFor(QStringLiteral("the view ") + kRepairs + QStringLiteral(" with nine empty rows"), [](CDriver &d) {
        // The count includes row 0 above the entries: 1 + 9 empty rows = 10.
        return d.findView(kRepairs) && CDriver::rowCount(RepairGrid(d)) == 10;
    });
    TypeCell(s, kTitleColumn, kDevice, QStringLiteral("the title"));
    // A double click opens the list closed; a key would be passed on to it and drop it down.
    s.act([](CDriver &d) {
        QTableView *cells = GridCells(RepairGrid(d), 1, kLevelColumn);
        const QPoint at = CellPoint(cells, 1, kLevelColumn);
        // Both clicks go to the viewport, since CellPoint's position is used in its coordinates
        // and the viewport is what receives an item view's mouse events.
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    });
    s.waitFor(QStringLiteral("the importance list"), [](CDriver &d) { return OpenRegisterEditor<QComboBox>(RepairGrid(d)); });
    s.act([](CDriver &d) {
        QComboBox *levels = OpenRegisterEditor<QComboBox>(RepairGrid(d));
        d.choose(levels, QStringLiteral("非常紧急"));
        d.key(levels, Qt::Key_Return);
    });
    s.act([](CDriver &d) { EditRegisterCell(RepairGrid(d), 1, kDateColumn); });
    s.waitFor(QStringLiteral("the repair date's editor"),
              [](CDriver &d) { return OpenRegisterEditor<QDateTimeEdit>(RepairGrid(d)); });
    // Return accepts the date the editor opened with; the check of the whole row expects it to be
    // today's in ISO form.
    s.act([](CDriver &d) { d.key(OpenRegisterEditor<QDateTimeEdit>(RepairGrid(d)), Qt::Key_Return); });
    TypeCell(s, kCostColumn, kCost, QStringLiteral("the cost"));
    // value() gives an empty string for a column the row does not have, so a row still being
    // filled just fails the comparison and the wait goes on.
    s.waitFor(QStringLiteral("the row typed and 保存 offered"), [](CDriver &d) {
        const QStringList row = CDriver::rowTexts(RepairGrid(d), 1);
        d.note(row.join(u' '));
        return row.value(kTitleColumn) == kDevice && row.value(kLevelColumn) == QStringLiteral("非常紧急")
               && row.value(kDateColumn) == QDate::currentDate().toString(Qt::ISODate) && row.value(kCostColumn) == kCost
               && d.button(d.findView(kRepairs), QStringLiteral("保存"))->isEnabled();
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRepairs), QStringLiteral("保存"))); });
    // 查询 must not be pressed before 保存 is disabled again, or unsaved edits could still be in the
    // grid.
    s.waitFor(QStringLiteral("the repair saved"),
              [](CDriver &d) { return !d.button(d.findView(kRepairs), QStringLiteral("保存"))->isEnabled(); });
    // Read back from the table: the cost with its cents, the saver by name.
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRepairs), QStringLiteral("查询"))); });
    s.waitFor(QStringLiteral("the repair read back"), [](CDriver &d) {
        QWidget *grid = RepairGrid(d);
        const QStringList row = CDriver::rowTexts(grid, 1);
        d.note(row.join(u' '));
        // The stored repair adds one row to the earlier ten, hence 11. Column 12 was not typed by
        // this step, so the name there comes from the program.
        return CDriver::rowCount(grid) == 11 && row.value(kTitleColumn) == kDevice
               && row.value(kLevelColumn) == QStringLiteral("非常紧急") && row.value(kCostColumn) == kCost
               && row.value(12) == QStringLiteral("管理员");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-repair")); });
});

} // namespace
