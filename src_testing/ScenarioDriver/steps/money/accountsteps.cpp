// The cash journal "现金日记帐", the salary standard "员工薪资" and the salary
// sheet "工资管理": the day's takings and an expense typed into the journal
// and read back with their balance; 李医生's standard set from the staff
// editor's salary button, then paid for this month and shown among the doctors.
#include "clinicdata.h"
#include "driver.h"
#include "registerhands.h"
#include "stepparts.h"

#include "sqlquote.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

namespace {

// Three steps type amounts into grids through in-place editors, then check what the program worked
// out and stored. A cell is filled by opening its editor, waiting until that editor exists, typing
// and pressing Return. The journal is checked after a fresh query, the salary standard in the
// database, and the payment in the salary sheet. The payment step expects the 3000 and 300 that
// the standard step stored, so it has to run after it.
const QString kCashView = QStringLiteral("现金日记");
const QString kSalaryStaffEditor = QStringLiteral("员工信息");
const QString kWorkerSalary = QStringLiteral("员工薪资");
constexpr int kCashDateColumn = 1;
constexpr int kCashRemarkColumn = 2;
constexpr int kCashInputColumn = 3;
constexpr int kCashOutputColumn = 4;
constexpr int kCashBalanceColumn = 5;
constexpr int kSalaryStaffNameColumn = 1;

// Throws for a view that is not open, so the step fails with that reason instead of going on with
// a null view.
QWidget *CashGrid(CDriver &d)
{
    QWidget *view = d.findView(kCashView);
    if (!view)
        throw StepFailed(QStringLiteral("the view 现金日记 is not open"));
    return d.child<QWidget>(view, "grid");
}

// Opening and typing are two actions with a wait between them, because the editor need not exist
// as soon as the cell is asked to edit. The editor is looked up again for the typing rather than
// carried over as a pointer.
void TypeCashCell(Step &s, int row, int column, const QString &text)
{
    s.act([row, column](CDriver &d) { EditRegisterCell(CashGrid(d), row, column); });
    s.waitFor(QStringLiteral("the editor of row %1 column %2").arg(row).arg(column),
              [](CDriver &d) { return OpenRegisterEditor<QLineEdit>(CashGrid(d)); });
    s.act([text](CDriver &d) {
        QLineEdit *edit = OpenRegisterEditor<QLineEdit>(CashGrid(d));
        d.type(edit, text);
        d.key(edit, Qt::Key_Return);
    });
}

// Today, as the date editor offers it.
void DateCashRow(Step &s, int row)
{
    // Nothing is typed into the date editor; Return alone commits the date it opened with.
    s.act([row](CDriver &d) { EditRegisterCell(CashGrid(d), row, kCashDateColumn); });
    s.waitFor(QStringLiteral("the date editor of row %1").arg(row),
              [](CDriver &d) { return OpenRegisterEditor<QDateTimeEdit>(CashGrid(d)); });
    s.act([](CDriver &d) { d.key(OpenRegisterEditor<QDateTimeEdit>(CashGrid(d)), Qt::Key_Return); });
}

// The amount column decides the side of the entry: kCashInputColumn for takings, kCashOutputColumn
// for an expense. The other side of the row is left untouched.
void EnterCashRow(Step &s, int row, const QString &remark, int amountColumn, const QString &amount)
{
    DateCashRow(s, row);
    TypeCashCell(s, row, kCashRemarkColumn, remark);
    TypeCashCell(s, row, amountColumn, amount);
}

const StepRegistrar cashTakings("enter today's takings in 现金日记帐", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), QStringLiteral("现金日记帐"));
    // The eighteen rows are the fourteen blank ones and four others. Waiting for the count makes
    // sure that the rows to type into are laid out, not only that the view is open.
    s.waitFor(QStringLiteral("the cash journal with its fourteen blank rows"),
              [](CDriver &d) { return d.findView(kCashView) && CDriver::rowCount(CashGrid(d)) == 18; });
    EnterCashRow(s, 3, QStringLiteral("今日收入"), kCashInputColumn, QStringLiteral("12345.67"));
    EnterCashRow(s, 4, QStringLiteral("材料费"), kCashOutputColumn, QStringLiteral("345.67"));
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kCashView), QStringLiteral("保存"))); });
    s.waitFor(QStringLiteral("the two entries saved"), [](CDriver &d) {
        // A box at this point is taken as a failed save and ends the step with the box's text.
        // Success is read from 保存 being disabled again.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return !d.button(d.findView(kCashView), QStringLiteral("保存"))->isEnabled();
    });
    // Queries again, so that the rows compared below are those read back and not those just typed.
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kCashView), QStringLiteral("查询"))); });
    s.waitFor(QStringLiteral("the entries read back with the balance 12000.00"), [](CDriver &d) {
        // Both are dated today, so either may come first.
        const QStringList first = CDriver::rowTexts(CashGrid(d), 3);
        const QStringList second = CDriver::rowTexts(CashGrid(d), 4);
        d.note(first.join(u' ') + QStringLiteral(" / ") + second.join(u' '));
        // The amounts of both rows and both sides go into one list, so the check does not depend
        // on which entry is listed first.
        const QStringList amounts{first.value(kCashInputColumn), first.value(kCashOutputColumn),
                                  second.value(kCashInputColumn), second.value(kCashOutputColumn)};
        // The balance runs down the rows, so the second row shows 12345.67 - 345.67 = 12000.00 in
        // either order, provided that nothing was carried in from before. The first row's balance
        // is not compared, as it depends on the order: 12345.67 or -345.67.
        return amounts.contains(QStringLiteral("12345.67")) && amounts.contains(QStringLiteral("345.67"))
               && second.value(kCashBalanceColumn) == QStringLiteral("12000.00");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-cash-journal")); });
});

const StepRegistrar salaryStandard("set 李医生's salary standard in 员工薪资", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("员工管理"));
    ClickCellWhenShown(s, QStringLiteral("李医生 in the staff editor"), [](CDriver &d) {
        QWidget *editor = d.findWindow(kSalaryStaffEditor);
        // A window that is not open yet gives an empty list, and the empty ShownCell below then
        // stands for nothing to click yet. The editor may hold several grids; the first one with
        // the doctor in its name column is taken.
        for (QWidget *grid : editor ? d.grids(editor) : QList<QWidget *>()) {
            const int doctor = GridRow(grid, kSalaryStaffNameColumn, Text(kDoctorName));
            if (doctor >= 0)
                return ShownCell{grid, doctor, kSalaryStaffNameColumn};
        }
        return ShownCell{};
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kSalaryStaffEditor), QStringLiteral("设置工资"))); });
    s.waitFor(QStringLiteral("the dialog 员工薪资 of 李医生"), [](CDriver &d) {
        QWidget *dialog = d.findWindow(kWorkerSalary);
        // The name is checked along with the window, so that the amounts are not typed into
        // another worker's standard.
        return dialog && d.child<QLineEdit>(dialog, "workerName")->text() == Text(kDoctorName);
    });
    // Both grids take their amount in row 1, column 1, so only the grid's object name differs. The
    // bare pointer can be captured because the callers pass string literals, which outlive the
    // lambdas.
    const auto typeAmount = [](Step &step, const char *gridName, const QString &amount) {
        step.act([gridName](CDriver &d) { EditRegisterCell(d.child<QWidget>(d.window(kWorkerSalary), gridName), 1, 1); });
        step.waitFor(QStringLiteral("the amount's editor"), [gridName](CDriver &d) {
            return OpenRegisterEditor<QLineEdit>(d.child<QWidget>(d.window(kWorkerSalary), gridName));
        });
        step.act([gridName, amount](CDriver &d) {
            QLineEdit *edit = OpenRegisterEditor<QLineEdit>(d.child<QWidget>(d.window(kWorkerSalary), gridName));
            d.type(edit, amount);
            d.key(edit, Qt::Key_Return);
        });
    };
    typeAmount(s, "additions", QStringLiteral("3000"));
    typeAmount(s, "deductions", QStringLiteral("300"));
    // The total takes the deduction off: 3000 - 300 = 2700.00. 确定 must be enabled too, as it is
    // clicked next.
    s.waitFor(QStringLiteral("合计 2700.00 and 确定 offered"), [](CDriver &d) {
        QWidget *dialog = d.window(kWorkerSalary);
        const QString total = d.child<QLabel>(dialog, "total")->text();
        d.note(total);
        return total == QStringLiteral("2700.00") && d.button(dialog, QStringLiteral("确定"))->isEnabled();
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-worker-salary"), d.window(kWorkerSalary));
        d.clickLater(d.button(d.window(kWorkerSalary), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the standard stored"), [](CDriver &d) {
        // The database is asked only once the dialog has gone, since the standard is stored on the
        // way out.
        if (d.findWindow(kWorkerSalary))
            return false;
        // The deduction is expected as a positive amount, so the plain sum is 3000 + 300 = 3300
        // and not the 2700.00 that the dialog showed.
        return d.sqlValue(QStringLiteral("SELECT SUM(i.value) AS total FROM salaryinit i, worker w WHERE i.worker = w.id "
                                         "AND w.name = %1 AND i.salary IN ('1', '5')")
                              .arg(SqlQuote(Text(kDoctorName))),
                          "total")
               == QStringLiteral("3300");
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kSalaryStaffEditor), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kSalaryStaffEditor); });
});

const QString kSalarySheet = QStringLiteral("工资管理");
const QString kPaySalary = QStringLiteral("发工资");
constexpr int kSheetGrossColumn = 5;
constexpr int kSheetNetColumn = 7;

const StepRegistrar paySalaries("pay this month's salaries in 工资管理 and see 李医生 under 医生小计", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), kSalarySheet);
    s.waitFor(QStringLiteral("the salary sheet"), [](CDriver &d) { return d.findView(kSalarySheet); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kSalarySheet), kPaySalary)); });
    s.waitFor(QStringLiteral("the dialog 发工资 of this month"), [](CDriver &d) { return d.findWindow(kPaySalary); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kPaySalary), QStringLiteral("确定"))); });
    s.waitFor(QStringLiteral("李医生 paid 3000.00 less 300.00, listed above 医生小计"), [](CDriver &d) {
        // Looked at before the dialog, so that a failed payment is reported with its own text even
        // if the dialog stays open.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("paying failed: ") + CDriver::boxText(box));
        if (d.findWindow(kPaySalary))
            return false;
        QWidget *grid = d.child<QWidget>(d.findView(kSalarySheet), "grid");
        const int doctor = GridRow(grid, 0, Text(kDoctorName));
        if (doctor < 0)
            return false;
        const QStringList row = CDriver::rowTexts(grid, doctor);
        d.note(row.join(u' '));
        // The search for 医生小计 starts below the doctor's row, so finding it proves the order of the
        // two. Reaching the end of the grid means that no such row follows, and the check does not
        // pass.
        int subtotal = doctor + 1;
        while (subtotal < CDriver::rowCount(grid) && CDriver::rowTexts(grid, subtotal).value(0) != QStringLiteral("医生小计"))
            ++subtotal;
        // The loop may have stopped at the row count, so that is ruled out first. Net is gross
        // less the deduction: 3000.00 - 300.00 = 2700.00.
        return subtotal < CDriver::rowCount(grid) && row.value(kSheetGrossColumn) == QStringLiteral("3000.00")
               && row.value(kSheetNetColumn) == QStringLiteral("2700.00");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-salary-sheet")); });
});

} // namespace
