// The revisit list "回访信息" of the current patient (王小明): a revisit
// planned with "新增", listed as "未回访", then recorded as reached and
// satisfied by a reviewer from the dialog's list. The rule "收费后回访"
// switched on with 3 days through "自动追踪设置", and the revisit it plans
// for 王晓梅's priced receipt listed (a receipt without items plans none). The satisfaction count of the month from
// "回访统计" of 经营分析 and the reviewer's workload from "工作量".
#include "driver.h"
#include "stepparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>

#include <functional>
#include <QRadioButton>

namespace {

// Takes a revisit from planning to its result, counts it in two statistics dialogs, and sets up a
// rule whose planned revisit is then looked for. The steps build on one another: planRevisit
// leaves the list open for recordRevisit, which remembers the reviewer's name for countWorkload,
// and seePlanned expects the 3 days set by enableRule. RevisitRow and RevisitState read the list
// for the waits, CountAndSee serves both statistics, and steps that are done with the list close
// it through CloseRevisitList.
const QString kRevisitList = QStringLiteral("回访信息");
const QString kRevisitDialog = QStringLiteral("回访记录");
const QString kRevisitPatient = QStringLiteral("王小明");
const QString kRuleList = QStringLiteral("自动回访设置");
const QString kRuleEditor = QStringLiteral("回访追踪规则设置");
const QString kChargeRule = QStringLiteral("收费后回访");
const QString kSatisfactionStats = QStringLiteral("满意度统计");
const QString kWorkloadStats = QStringLiteral("回访工作量统计");
// Counted from 0. The same column shows 未回访 while the revisit is open and its result, such as 满意,
// afterwards.
constexpr int kRevisitStateColumn = 5;

QWidget *RevisitGrid(CDriver &d)
{
    return d.child<QWidget>(d.findView(kRevisitList), "grid");
}

// The row of the patient's revisit, 0 while none is listed.
int RevisitRow(CDriver &d, const QString &patient = kRevisitPatient)
{
    QWidget *view = d.findView(kRevisitList);
    // A view that is not open counts as no row, so waits can call this at any time.
    if (!view)
        return 0;
    QWidget *grid = RevisitGrid(d);
    // Notes the first listed row even if it belongs to someone else, so that the note tells what
    // the list held instead.
    d.note(CDriver::rowTexts(grid, 1).join(u' '));
    // Row 0 holds the titles and is never a patient's, which leaves 0 free to mean "not found".
    return RowWith(grid, patient);
}

QString RevisitState(CDriver &d)
{
    const int row = RevisitRow(d);
    // With no row the result is an empty string, which equals neither expected state, so a wait on
    // it goes on.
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
        // Stops at the enclosing sub-window or, failing that, at the topmost ancestor. Testing
        // parentWidget in the condition keeps the climb from ending in null, so frame is null only
        // if no view was found.
        while (frame && !qobject_cast<QMdiSubWindow *>(frame) && frame->parentWidget())
            frame = frame->parentWidget();
        if (frame)
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    s.waitFor(QStringLiteral("the view to close"), [](CDriver &d) { return !d.findView(kRevisitList); });
}

// The order matters: the save is pressed through clickLater, the box that reports success is
// answered, and only then is the dialog expected to close. Both planRevisit and recordRevisit end
// their dialog this way, so a changed message text breaks both.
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
        // Guards against planning for the wrong person: the dialog takes its patient from the
        // program's current one, not from this step.
        if (!d.child<QLineEdit>(dialog, "patientLine")->text().contains(kRevisitPatient))
            throw StepFailed(QStringLiteral("the dialog is not of ") + kRevisitPatient);
        // The step never presses "planned" itself, so the 未回访 expected after the save depends on
        // this default.
        if (!d.child<QRadioButton>(dialog, "planned")->isChecked())
            throw StepFailed(QStringLiteral("a new revisit is not planned by default"));
        // This doctor is the one whose row countSatisfaction looks for later.
        d.choose(d.child<QComboBox>(dialog, "doctor"), QStringLiteral("李医生"));
        d.type(d.child<QComboBox>(dialog, "visitcon"), QStringLiteral("术后回访"));
    });
    SaveRevisit(s);
    s.waitFor(QStringLiteral("the planned revisit listed as 未回访"),
              [](CDriver &d) { return RevisitState(d) == QStringLiteral("未回访"); });
});

const StepRegistrar recordRevisit("record 王小明's revisit as reached and 满意 in 回访信息", [](Step &s) {
    // Works on the list left open by planRevisit and does not open it. Column 0 only serves as the
    // place to click.
    s.act([](CDriver &d) { DoubleClickCellLater(RevisitGrid(d), RevisitRow(d), 0); });
    s.waitFor(QStringLiteral("the dialog ") + kRevisitDialog, [](CDriver &d) { return d.findWindow(kRevisitDialog); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kRevisitDialog);
        if (!d.child<QRadioButton>(dialog, "reached")->isChecked())
            throw StepFailed(QStringLiteral("an open revisit does not open as reached"));
        d.click(d.child<QRadioButton>(dialog, "satisfied"));
        auto *reviewer = d.child<QComboBox>(dialog, "reviewer");
        if (reviewer->count() == 0)
            throw StepFailed(QStringLiteral("the reviewer list is empty"));
        // The first reviewer listed is taken, whoever it is, and the name is stored under
        // "reviewer" so that the list check and countWorkload need no fixed name.
        d.remember(QStringLiteral("reviewer"), reviewer->itemText(0));
        d.choose(reviewer, reviewer->itemText(0));
        d.screenshot(QStringLiteral("clinic-day-review-dialog"), dialog);
    });
    SaveRevisit(s);
    s.waitFor(QStringLiteral("the revisit listed as 满意"), [](CDriver &d) { return RevisitState(d) == QStringLiteral("满意"); });
    s.act([](CDriver &d) {
        const QStringList row = CDriver::rowTexts(RevisitGrid(d), RevisitRow(d));
        // The state was already awaited above; this makes sure that the chosen reviewer was saved
        // along with it.
        if (!row.contains(d.recall(QStringLiteral("reviewer"))))
            throw StepFailed(QStringLiteral("the row names no reviewer: ") + row.join(u' '));
        d.screenshot(QStringLiteral("clinic-day-review-list"), d.findView(kRevisitList));
    });
    CloseRevisitList(s);
});

// Presses "统计" of an open statistics dialog and waits for the row whose
// first shown column holds name to read cells from the second column on.
void CountAndSee(Step &s, const QString &title, std::function<QString(CDriver &)> name, const QStringList &cells)
{
    s.act([title](CDriver &d) { d.click(d.button(d.window(title), QStringLiteral("统计"))); });
    s.waitFor(QStringLiteral("the counted row in ") + title, [title, name, cells](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(title), "grid");
        // A row not found is negative here, unlike RowWith, which gives 0. The name is asked for
        // inside the wait because it may be one that an earlier step remembered.
        const int row = GridRow(grid, 0, name(d));
        d.note(CDriver::rowTexts(grid, 1).join(u' '));
        if (row < 0)
            return false;
        // Skips the name and takes as many cells as are expected: five cells compare columns 1 to
        // 5, four compare 1 to 4, and further columns are ignored.
        const QStringList shown = CDriver::rowTexts(grid, row).mid(1, cells.size());
        // A row that is there but differs fails at once and shows its cells, while a missing row
        // is waited for.
        if (shown != cells)
            throw StepFailed(QStringLiteral("the row instead: ") + shown.join(u' '));
        return true;
    });
    s.act([title](CDriver &d) {
        // The title only picks the picture's name; any title other than kSatisfactionStats gets
        // the workload name.
        d.screenshot(QStringLiteral("clinic-day-") + (title == kSatisfactionStats ? QStringLiteral("review-satisfaction")
                                                                                  : QStringLiteral("review-workload")),
                     d.window(title));
        d.keyLater(d.window(title), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [title](CDriver &d) { return !d.findWindow(title); });
}

const StepRegistrar countSatisfaction("count the month's 满意 of 李医生 in 回访统计 of 经营分析", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("经营分析"), QStringLiteral("回访统计"));
    s.waitFor(QStringLiteral("the dialog ") + kSatisfactionStats, [](CDriver &d) { return d.findWindow(kSatisfactionStats); });
    // One revisit, satisfied, gives 1, 1 and 100.0%, and the two cells between must be empty, not
    // "0". A second recorded revisit of this doctor in the month would change the row and fail the
    // step.
    CountAndSee(s, kSatisfactionStats, [](CDriver &) { return QStringLiteral("李医生"); },
                {QStringLiteral("1"), QStringLiteral("1"), QString(), QString(), QStringLiteral("100.0%")});
});

const StepRegistrar countWorkload("see the reviewer's revisit in 工作量 of 回访信息", [](Step &s) {
    OpenRevisitList(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRevisitList), QStringLiteral("工作量"))); });
    s.waitFor(QStringLiteral("the dialog ") + kWorkloadStats, [](CDriver &d) { return d.findWindow(kWorkloadStats); });
    CountAndSee(s, kWorkloadStats, [](CDriver &d) { return d.recall(QStringLiteral("reviewer")); },
                {QStringLiteral("1"), QStringLiteral("1"), QString(), QString()});
    CloseRevisitList(s);
});

const StepRegistrar enableRule("switch on 收费后回访 with 3 days in 自动追踪设置 of 回访信息", [](Step &s) {
    OpenRevisitList(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kRevisitList), QStringLiteral("自动追踪设置"))); });
    s.waitFor(QStringLiteral("the dialog ") + kRuleList, [](CDriver &d) { return d.findWindow(kRuleList); });
    s.act([](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kRuleList), "grid");
        const int row = RowWith(grid, kChargeRule);
        // Row 0 is the title row, so a double click there would open no rule; the step stops with
        // a clear reason instead.
        if (row == 0)
            throw StepFailed(QStringLiteral("no rule ") + kChargeRule);
        DoubleClickCellLater(grid, row, 3);
    });
    s.waitFor(QStringLiteral("the dialog ") + kRuleEditor, [](CDriver &d) { return d.findWindow(kRuleEditor); });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kRuleEditor);
        auto *enabled = d.child<QCheckBox>(editor, "enabled");
        // Space toggles the box, so it is pressed only when the box is unticked; on a rule already
        // switched on it would switch it off.
        if (!enabled->isChecked()) {
            enabled->setFocus(Qt::OtherFocusReason);
            d.key(enabled, Qt::Key_Space);
        }
        // Tests the box again, since a key that did not reach it would otherwise go unnoticed
        // until the list is read.
        if (!enabled->isChecked())
            throw StepFailed(QStringLiteral("是否启用 stays unticked"));
        d.type(d.child<QWidget>(editor, "days"), QStringLiteral("3"));
        d.clickLater(d.button(editor, QStringLiteral("确定")));
    });
    AnswerBox(s, QStringLiteral("规则保存成功！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the rule switched on with 3 days"), [](CDriver &d) {
        // The list is read only after the editor is gone.
        if (d.findWindow(kRuleEditor))
            return false;
        QWidget *grid = d.child<QWidget>(d.window(kRuleList), "grid");
        // If the rule is not found, this reads the title row, whose cells do not match, and the
        // wait goes on.
        const QStringList row = CDriver::rowTexts(grid, RowWith(grid, kChargeRule));
        d.note(row.join(u' '));
        // The 3 typed as days comes back as "3天后" in column 1, next to the state in column 0.
        return row.value(0) == QStringLiteral("启用") && row.value(1) == QStringLiteral("3天后");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-review-rules"), d.window(kRuleList));
        d.keyLater(d.window(kRuleList), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kRuleList); });
    CloseRevisitList(s);
});

const StepRegistrar seePlanned("see 王晓梅's revisit planned 3 days after her receipt in 回访信息", [](Step &s) {
    OpenRevisitList(s);
    s.waitFor(QStringLiteral("her planned revisit"), [](CDriver &d) {
        const QString patient = QStringLiteral("王晓梅");
        const int row = RevisitRow(d, patient);
        if (row == 0)
            return false;
        const QStringList cells = CDriver::rowTexts(RevisitGrid(d), row);
        // The 3 must equal the days set in enableRule, and counting from today assumes that the
        // receipt was made on the same day.
        const QString planned = QDate::currentDate().addDays(3).toString(QStringLiteral("yyyy-MM-dd"));
        // Date, rule name and state must all fit, or the step fails with the row's text.
        // QStringList's value gives an empty string past the end, so a short row is a mismatch and
        // no crash.
        if (cells.value(3) != planned || cells.value(4) != kChargeRule || cells.value(kRevisitStateColumn) != QStringLiteral("未回访"))
            throw StepFailed(QStringLiteral("the row instead: ") + cells.join(u' '));
        return true;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-review-planned"), d.findView(kRevisitList)); });
    CloseRevisitList(s);
});

} // namespace
