// Today's reminders "今日提醒", opened from its menu button, with the tabs the
// patient, charge, booking, store, revisit and consultation modules registered at the log-in; and
// the disinfection register "消毒登记", where an entry is typed into the
// grid, saved and read back.
#include "driver.h"
#include "registerhands.h"
#include "stepparts.h"

#include <QDate>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTabBar>

namespace {

// Checks the reminder window and then the disinfection register, each through its own step. The
// reminder step opens a fresh window, compares its tabs with a fixed list and switches to two of
// them to read their rows. The register step types a title and accepts a date in the grid's cell
// editors, saves, and queries the entry back. Grids and editors are looked up anew at each use,
// and the waits between the acts keep a step from using a window or an editor before it is there.
const QString kReminders = QStringLiteral("今日提醒");
const QString kRegister = QStringLiteral("消毒登记");
const QString kRemindEntry = QStringLiteral("高压灭菌器械盘");

QWidget *RemindGrid(CDriver &d)
{
    return d.child<QWidget>(d.window(kReminders), "grid");
}

// The grid's rows as one text, to look for a name in.
QString GridText(QWidget *grid)
{
    // Row 0 is taken in as well, so the text begins with the title row; the check for 有效期提醒 at its
    // start relies on this.
    QStringList rows;
    for (int row = 0; row < CDriver::rowCount(grid); ++row)
        rows << CDriver::rowTexts(grid, row).join(u' ');
    return rows.join(u'/');
}

const StepRegistrar reminders("see the booking and store tabs in 今日提醒", [](Step &s) {
    // The window the log-in opened is closed first, as a user would.
    s.act([](CDriver &d) {
        // No open window is fine: the act then does nothing and the next wait ends at once.
        if (QWidget *open = d.findWindow(kReminders))
            d.click(d.button(open, QStringLiteral("退出")));
    });
    // Without this wait, the one after the menu could find the old window and take it for the new
    // one.
    s.waitFor(QStringLiteral("no reminder window"), [](CDriver &d) { return !d.findWindow(kReminders); });
    OpenFromMenu(s, QStringLiteral("门诊管理"), kReminders);
    s.waitFor(QStringLiteral("the window ") + kReminders, [](CDriver &d) { return d.findWindow(kReminders); });
    s.waitFor(QStringLiteral("the tabs of the patient, charge, booking, store, revisit and consultation modules"), [](CDriver &d) {
        auto *tabs = d.child<QTabBar>(d.window(kReminders), "tabs");
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->tabText(i);
        d.note(names.join(u' '));
        // The comparison covers names, number and order, so a missing, extra or moved tab fails
        // it. The fixed order is also what makes the indexes 2 and 4 below point at the right
        // tabs.
        return names == QStringList{QStringLiteral("最近计划治疗"), QStringLiteral("今日生日"), QStringLiteral("今日预约"),
                                    QStringLiteral("明后日预约"), QStringLiteral("有效期提醒"), QStringLiteral("库存量偏少"),
                                    QStringLiteral("今日回访"), QStringLiteral("拜访咨询")};
    });
    // Tabs count from 0, so 2 is the third, 今日预约.
    s.act([](CDriver &d) { d.child<QTabBar>(d.window(kReminders), "tabs")->setCurrentIndex(2); });
    s.waitFor(QStringLiteral("王小明's appointment at 10:00 in 今日预约"), [](CDriver &d) {
        const QString shown = GridText(RemindGrid(d));
        d.note(shown);
        // The three texts are looked for anywhere in the grid, not in one row together.
        return shown.contains(QStringLiteral("今日预约")) && shown.contains(QStringLiteral("王小明"))
               && shown.contains(QStringLiteral("10:00-10:30"));
    });
    // Index 4 is the fifth tab, 有效期提醒.
    s.act([](CDriver &d) { d.child<QTabBar>(d.window(kReminders), "tabs")->setCurrentIndex(4); });
    s.waitFor(QStringLiteral("the store's own title in 有效期提醒"), [](CDriver &d) {
        const QString shown = GridText(RemindGrid(d));
        d.note(shown);
        // The absence of 王小明 shows that the booking rows of the tab before are gone, not just that
        // new titles were set.
        return shown.startsWith(QStringLiteral("有效期提醒")) && shown.contains(QStringLiteral("批次"))
               && !shown.contains(QStringLiteral("王小明"));
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-reminders"), d.window(kReminders));
        d.click(d.button(d.window(kReminders), QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("the window to hide"), [](CDriver &d) { return !d.findWindow(kReminders); });
});

QWidget *RegisterGrid(CDriver &d)
{
    return d.child<QWidget>(d.findView(kRegister), "grid");
}

void EditCell(CDriver &d, int row, int column)
{
    EditRegisterCell(RegisterGrid(d), row, column);
}

// The waits below compare the result with null until the cell's editor is open. The class must fit
// the column: QLineEdit for the title in column 3, QDateTimeEdit for the date in column 5.
template <class Editor>
Editor *OpenEditor(CDriver &d)
{
    return OpenRegisterEditor<Editor>(RegisterGrid(d));
}

const StepRegistrar disinfection("enter a disinfection in 消毒登记 and read it back", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), kRegister);
    s.waitFor(QStringLiteral("the view ") + kRegister + QStringLiteral(" with nine empty rows"), [](CDriver &d) {
        QWidget *view = d.findView(kRegister);
        // The view is tested first because RegisterGrid searches inside it. Ten rows are the
        // titles and nine empty ones, so the step needs a register that opens without entries.
        return view && CDriver::rowCount(RegisterGrid(d)) == 10;
    });
    s.act([](CDriver &d) { EditCell(d, 1, 3); });
    s.waitFor(QStringLiteral("the title's editor"), [](CDriver &d) { return OpenEditor<QLineEdit>(d) != nullptr; });
    s.act([](CDriver &d) {
        QLineEdit *edit = OpenEditor<QLineEdit>(d);
        d.type(edit, kRemindEntry);
        // Return ends the edit of the title before the date cell is opened.
        d.key(edit, Qt::Key_Return);
    });
    s.act([](CDriver &d) { EditCell(d, 1, 5); });
    s.waitFor(QStringLiteral("the date's editor"), [](CDriver &d) { return OpenEditor<QDateTimeEdit>(d) != nullptr; });
    // No date is typed: Return accepts what the editor offers, and the next wait expects that to
    // be today.
    s.act([](CDriver &d) { d.key(OpenEditor<QDateTimeEdit>(d), Qt::Key_Return); });
    s.waitFor(QStringLiteral("today's date typed and 保存 offered"), [](CDriver &d) {
        const QStringList row = CDriver::rowTexts(RegisterGrid(d), 1);
        d.note(row.join(u' '));
        // QDate writes Qt::ISODate as yyyy-MM-dd, the form the cell must show. The enabled button
        // shows that the register has noticed the change; it turning grey again is the sign of the
        // save.
        return row.value(5) == QDate::currentDate().toString(Qt::ISODate)
               && d.button(d.findView(kRegister), QStringLiteral("保存"))->isEnabled();
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRegister), QStringLiteral("保存"))); });
    s.waitFor(QStringLiteral("the entry saved"),
              [](CDriver &d) { return !d.button(d.findView(kRegister), QStringLiteral("保存"))->isEnabled(); });
    // Read back from the table, with the saver's name.
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRegister), QStringLiteral("查询"))); });
    s.waitFor(QStringLiteral("the entry read back with its saver"), [](CDriver &d) {
        const QStringList row = CDriver::rowTexts(RegisterGrid(d), 1);
        d.note(row.join(u' '));
        // The count rises from 10 on opening to 11, and column 8 must name the saver, which this
        // step never typed, so the row cannot be just the text left over from the edit.
        return CDriver::rowCount(RegisterGrid(d)) == 11 && row.value(3) == kRemindEntry && row.value(8) == QStringLiteral("管理员");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-disinfection")); });
});

} // namespace
