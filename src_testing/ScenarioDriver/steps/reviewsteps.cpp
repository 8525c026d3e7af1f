// The revisit list "回访信息" of the current patient (王小明): a revisit
// planned with "新增", listed as "未回访", then recorded as reached and
// satisfied by a reviewer from the dialog's list. The rule "收费后回访"
// switched on with 3 days through "自动追踪设置", and the revisit it plans
// for 欧'阳娜's receipt listed.
#include "driver.h"
#include "stepparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <QRadioButton>

namespace {

// Plans, records and checks revisits through the list view and its dialogs. The first two steps
// work on one row: planRevisit leaves the list open, and recordRevisit finds the row there, fills
// it in and closes the view. enableRule and seePlanned each open and close the list themselves,
// and the second looks for a revisit due in three days that no step here enters by hand, so it
// depends on the rule having been switched on before.
const QString kRevisitList = QStringLiteral("回访信息");
const QString kRevisitDialog = QStringLiteral("回访记录");
const QString kRevisitPatient = QStringLiteral("王小明");
const QString kRuleList = QStringLiteral("自动回访设置");
const QString kRuleEditor = QStringLiteral("回访追踪规则设置");
const QString kChargeRule = QStringLiteral("收费后回访");
constexpr int kRevisitStateColumn = 5;

// Needs the view open; RevisitRow tests for that before calling it.
QWidget *RevisitGrid(CDriver &d)
{
    return d.child<QWidget>(d.findView(kRevisitList), "grid");
}

// The row of the patient's revisit, 0 while none is listed.
int RevisitRow(CDriver &d, const QString &patient = kRevisitPatient)
{
    QWidget *view = d.findView(kRevisitList);
    if (!view)
        return 0;
    QWidget *grid = RevisitGrid(d);
    // The first data row goes into the note whichever patient is sought, so the note shows what
    // the list held even when nobody matches.
    d.note(CDriver::rowTexts(grid, 1).join(u' '));
    return RowWith(grid, patient);
}

// An unlisted patient gives an empty string, which equals no state a step waits for, so the waits
// simply go on.
QString RevisitState(CDriver &d)
{
    const int row = RevisitRow(d);
    return row > 0 ? CDriver::rowTexts(RevisitGrid(d), row).value(kRevisitStateColumn) : QString();
}

void OpenRevisitList(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kRevisitList);
    s.waitFor(QStringLiteral("the view ") + kRevisitList, [](CDriver &d) { return d.findView(kRevisitList); });
}

// The view closed as its frame's close box does, so later steps' grids are
// not confused with its rows.
void CloseRevisitList(Step &s)
{
    s.act([](CDriver &d) {
        QWidget *frame = d.findView(kRevisitList);
        // The view sits inside its MDI frame, so the parents are climbed up to the QMdiSubWindow.
        // Without one the climb ends at the topmost widget, and that is what gets closed.
        while (frame && !qobject_cast<QMdiSubWindow *>(frame) && frame->parentWidget())
            frame = frame->parentWidget();
        // Posted so that the close runs from the event loop rather than inside this action; the
        // frame as the timer's context drops the call if the frame is gone by then.
        if (frame)
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    s.waitFor(QStringLiteral("the view to close"), [](CDriver &d) { return !d.findView(kRevisitList); });
}

// Shared by planning and recording. The success box has to be answered before the dialog can be
// expected to close, hence the order of the two waits.
void SaveRevisit(Step &s)
{
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kRevisitDialog), QStringLiteral("保存"))); });
    AnswerBox(s, QStringLiteral("回访保存成功！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kRevisitDialog); });
}

const StepRegistrar planRevisit("plan a revisit of 王小明 with 新增 in 回访信息 of 常用功能", [](Step &s) {
    OpenRevisitList(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRevisitList), QStringLiteral("新增"))); });
    s.waitFor(QStringLiteral("the dialog ") + kRevisitDialog, [](CDriver &d) { return d.findWindow(kRevisitDialog); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kRevisitDialog);
        // No patient is entered here: the dialog must come up with the current one, and saving for
        // someone else would mislead the later steps.
        if (!d.child<QLineEdit>(dialog, "patientLine")->text().contains(kRevisitPatient))
            throw StepFailed(QStringLiteral("the dialog is not of ") + kRevisitPatient);
        if (!d.child<QRadioButton>(dialog, "planned")->isChecked())
            throw StepFailed(QStringLiteral("a new revisit is not planned by default"));
        d.choose(d.child<QComboBox>(dialog, "doctor"), QStringLiteral("李医生"));
        d.type(d.child<QComboBox>(dialog, "visitcon"), QStringLiteral("术后回访"));
    });
    SaveRevisit(s);
    s.waitFor(QStringLiteral("the planned revisit listed as 未回访"),
              [](CDriver &d) { return RevisitState(d) == QStringLiteral("未回访"); });
});

const StepRegistrar recordRevisit("record 王小明's revisit as reached and 满意 in 回访信息", [](Step &s) {
    s.act([](CDriver &d) { DoubleClickCellLater(RevisitGrid(d), RevisitRow(d), 0); });
    s.waitFor(QStringLiteral("the dialog ") + kRevisitDialog, [](CDriver &d) { return d.findWindow(kRevisitDialog); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kRevisitDialog);
        // Reached is expected to be preset on an open revisit, so only the satisfaction is clicked
        // below.
        if (!d.child<QRadioButton>(dialog, "reached")->isChecked())
            throw StepFailed(QStringLiteral("an open revisit does not open as reached"));
        d.click(d.child<QRadioButton>(dialog, "satisfied"));
        auto *reviewer = d.child<QComboBox>(dialog, "reviewer");
        if (reviewer->count() == 0)
            throw StepFailed(QStringLiteral("the reviewer list is empty"));
        // The reviewer is whoever comes first in the list, so the name is remembered for the check
        // of the saved row.
        d.remember(QStringLiteral("reviewer"), reviewer->itemText(0));
        d.choose(reviewer, reviewer->itemText(0));
        d.screenshot(QStringLiteral("clinic-day-review-dialog"), dialog);
    });
    SaveRevisit(s);
    s.waitFor(QStringLiteral("the revisit listed as 满意"), [](CDriver &d) { return RevisitState(d) == QStringLiteral("满意"); });
    s.act([](CDriver &d) {
        const QStringList row = CDriver::rowTexts(RevisitGrid(d), RevisitRow(d));
        if (!row.contains(d.recall(QStringLiteral("reviewer"))))
            throw StepFailed(QStringLiteral("the row names no reviewer: ") + row.join(u' '));
        d.screenshot(QStringLiteral("clinic-day-review-list"), d.findView(kRevisitList));
    });
    CloseRevisitList(s);
});

const StepRegistrar enableRule("switch on 收费后回访 with 3 days in 自动追踪设置 of 回访信息", [](Step &s) {
    OpenRevisitList(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRevisitList), QStringLiteral("自动追踪设置"))); });
    s.waitFor(QStringLiteral("the dialog ") + kRuleList, [](CDriver &d) { return d.findWindow(kRuleList); });
    s.act([](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kRuleList), "grid");
        const int row = RowWith(grid, kChargeRule);
        if (row == 0)
            throw StepFailed(QStringLiteral("no rule ") + kChargeRule);
        DoubleClickCellLater(grid, row, 3);
    });
    s.waitFor(QStringLiteral("the dialog ") + kRuleEditor, [](CDriver &d) { return d.findWindow(kRuleEditor); });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kRuleEditor);
        auto *enabled = d.child<QCheckBox>(editor, "enabled");
        // A click toggles the box, so a rule that is already on must not be clicked.
        if (!enabled->isChecked())
            d.click(enabled);
        d.type(d.child<QWidget>(editor, "days"), QStringLiteral("3"));
        d.clickLater(d.button(editor, QStringLiteral("确定")));
    });
    AnswerBox(s, QStringLiteral("规则保存成功！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the rule switched on with 3 days"), [](CDriver &d) {
        if (d.findWindow(kRuleEditor))
            return false;
        QWidget *grid = d.child<QWidget>(d.window(kRuleList), "grid");
        // The row is read only after the editor has gone. Typed as 3, the days come back as 3天后 in
        // the second cell, beside 启用 in the first.
        const QStringList row = CDriver::rowTexts(grid, RowWith(grid, kChargeRule));
        d.note(row.join(u' '));
        return row.value(0) == QStringLiteral("启用") && row.value(1) == QStringLiteral("3天后");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-review-rules"), d.window(kRuleList));
        d.keyLater(d.window(kRuleList), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kRuleList); });
    CloseRevisitList(s);
});

const StepRegistrar seePlanned("see 欧'阳娜's revisit planned 3 days after her receipt in 回访信息", [](Step &s) {
    OpenRevisitList(s);
    s.waitFor(QStringLiteral("her planned revisit"), [](CDriver &d) {
        const QString patient = QStringLiteral("欧'阳娜");
        const int row = RevisitRow(d, patient);
        if (row == 0)
            return false;
        const QStringList cells = CDriver::rowTexts(RevisitGrid(d), row);
        // Run on the 29th of a 30-day month, this gives the 2nd of the next month, written as
        // eight digits without separators.
        const QString planned = QDate::currentDate().addDays(3).toString(QStringLiteral("yyyyMMdd"));
        // Cells 3, 4 and 5 are the due day, the rule and the state. A missing row is waited for,
        // but a listed row with other contents fails at once.
        if (cells.value(3) != planned || cells.value(4) != kChargeRule || cells.value(kRevisitStateColumn) != QStringLiteral("未回访"))
            throw StepFailed(QStringLiteral("the row instead: ") + cells.join(u' '));
        return true;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-review-planned"), d.findView(kRevisitList)); });
    CloseRevisitList(s);
});

} // namespace
