// Treatment plans for the current patient (赵维修, whose deletion later takes
// them along): the plan class 种植 added in "词语维护", a plan of 洗牙 and 拆线
// written in the plan editor opened from "治疗计划", and 洗牙 charged from
// the plan, which links it to the receipt and puts the plan under way; then
// the charged plan edited, its charged item kept.
#include "chargemoves.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QListWidget>
#include <QTextEdit>

namespace {

using namespace ChargeMoves;

const QString kPlanTab = QStringLiteral("治疗计划");
const QString kPlanName = QStringLiteral("全口洁治方案");
const QString kPlanClass = QStringLiteral("种植");

QWidget *PlanTab(CDriver &d)
{
    if (QWidget *view = d.findView(kPlanTab))
        return view;
    throw StepFailed(QStringLiteral("the view ") + kPlanTab + QStringLiteral(" is not shown"));
}

// The plan editor: a dialog, unlike the tab of the same title.
QWidget *FindEditor()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == kPlanTab && qobject_cast<QDialog *>(top))
            return top;
    return nullptr;
}

QWidget *PlanEditor()
{
    if (QWidget *editor = FindEditor())
        return editor;
    throw StepFailed(QStringLiteral("the plan editor is not shown"));
}

QString PlanValue(CDriver &d, const QString &query)
{
    return d.sqlValue(query.arg(QStringLiteral("(select id from treat_plan where name='%1')").arg(kPlanName)), "v");
}

const StepRegistrar planClass("add the plan class 种植 in 词语维护",
                              [](Step &s) { AddTermPhrase(s, QStringLiteral("治疗计划分类"), kPlanClass); });

const StepRegistrar writePlan("write a plan of 洗牙 and 拆线 in 治疗计划", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kPlanTab);
    s.waitFor(QStringLiteral("the view ") + kPlanTab, [](CDriver &d) { return d.findView(kPlanTab); });
    s.act([](CDriver &d) { d.clickLater(d.button(PlanTab(d), QStringLiteral("新增"))); });
    s.waitFor(QStringLiteral("the plan editor"), [](CDriver &) { return FindEditor() != nullptr; });
    for (const QString &item : {kScaling, kStitches}) {
        ClickGridRow(s, QStringLiteral("the standard ") + item, [](CDriver &) { return FindEditor(); }, "20005",
                     {item}, true);
        s.waitFor(item + QStringLiteral(" among the plan's items"), [item](CDriver &d) {
            return RowWithAll(d.child<QWidget>(PlanEditor(), "2121"), {item}) > 0;
        });
    }
    s.act([](CDriver &d) {
        QWidget *editor = PlanEditor();
        d.type(d.child<QLineEdit>(editor, "3024"), kPlanName);
        d.choose(d.child<QComboBox>(editor, "1107"), kPlanClass);
        d.screenshot(QStringLiteral("clinic-day-plan-editor"), editor);
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    AnswerBox(s, QStringLiteral("治疗计划保存成功!"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the editor to close and the plan listed"), [](CDriver &d) {
        if (FindEditor())
            return false;
        auto *list = d.child<QListWidget>(PlanTab(d), "12008");
        return !list->findItems(kPlanName, Qt::MatchEndsWith).isEmpty();
    });
});

// Selects the day's plan in the tab's list.
void SelectPlan(CDriver &d)
{
    auto *list = d.child<QListWidget>(PlanTab(d), "12008");
    const QList<QListWidgetItem *> found = list->findItems(kPlanName, Qt::MatchEndsWith);
    if (found.isEmpty())
        throw StepFailed(QStringLiteral("the plan is not listed"));
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
}

// 洗牙 ticked in the plan and charged in cash; question is what the charge
// dialog asks of this patient (one in debt is asked otherwise).
void ChargePlannedScaling(Step &s, const QString &question)
{
    s.act([](CDriver &d) { SelectPlan(d); });
    // The tick box of the 洗牙 row, then "收  费" opens the charge dialog with it.
    ClickGridRow(s, QStringLiteral("the plan's row ") + kScaling, [](CDriver &d) { return PlanTab(d); }, "2121",
                 {kScaling}, false);
    s.act([](CDriver &d) { d.clickLater(d.button(PlanTab(d), QStringLiteral("收费"))); });
    ChargeInCash(s, QStringLiteral("200.00"), question);
    s.waitFor(QStringLiteral("洗牙 charged and the plan under way"), [](CDriver &d) {
        const QString linked = PlanValue(d, QStringLiteral("select count(receipt) as v from tp_detail where tplan=%1"));
        const QString state = PlanValue(d, QStringLiteral("select state as v from treat_plan where id=%1"));
        QWidget *grid = d.child<QWidget>(PlanTab(d), "2121");
        const QStringList row = CDriver::rowTexts(grid, RowWithAll(grid, {kScaling}));
        d.note(QStringLiteral("linked %1, state %2, row %3").arg(linked, state, row.join(QLatin1Char('|'))));
        return linked == QStringLiteral("1") && state == QStringLiteral("1") && row.value(0) == QStringLiteral("√");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-plan-charged"), PlanTab(d)); });
}

const StepRegistrar chargePlan("charge 洗牙 from the plan and see it linked to the receipt", [](Step &s) {
    ChargePlannedScaling(s, QStringLiteral("该患者是【欠费状态】，请确认收费信息记录填写正确"));
});

const StepRegistrar chargePlanNoDebt("charge 洗牙 from the plan of a patient without debts", [](Step &s) {
    ChargePlannedScaling(s, QStringLiteral("确信收费记录填写正确"));
});

// The plan editor's item columns and the tab's.
constexpr int kEditorQuantity = 5;
constexpr int kEditorAmount = 6;
constexpr int kTabQuantity = 5;

// A charged plan edited: 拆线's quantity becomes 2 in the editor opened with
// "修  改"; the save keeps 洗牙 charged, shown and stored.
const StepRegistrar editCharged("change 拆线 in the charged plan in 治疗计划 and see 洗牙 kept charged", [](Step &s) {
    s.act([](CDriver &d) {
        SelectPlan(d);
        d.clickLater(d.button(PlanTab(d), QStringLiteral("修改")));
    });
    s.waitFor(QStringLiteral("the plan editor with 拆线"), [](CDriver &d) {
        QWidget *editor = FindEditor();
        return editor && RowWithAll(d.child<QWidget>(editor, "2121"), {kStitches}) > 0;
    });
    s.act([](CDriver &d) {
        QWidget *grid = d.child<QWidget>(PlanEditor(), "2121");
        TypeIntoCell(d, grid, RowWithAll(grid, {kStitches}), kEditorQuantity, QStringLiteral("2"));
    });
    s.waitFor(QStringLiteral("拆线 costing 100.00 in the editor"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(PlanEditor(), "2121");
        const QStringList row = CDriver::rowTexts(grid, RowWithAll(grid, {kStitches}));
        d.note(row.join(QLatin1Char('|')));
        return row.value(kEditorAmount) == QStringLiteral("100.00");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-plan-edit-charged"), PlanEditor());
        d.clickLater(d.button(PlanEditor(), QStringLiteral("保存")));
    });
    AnswerBox(s, QStringLiteral("治疗计划保存成功!"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("洗牙 still charged and 拆线 twice, shown and stored"), [](CDriver &d) {
        if (FindEditor())
            return false;
        QWidget *grid = d.child<QWidget>(PlanTab(d), "2121");
        const QStringList scaling = CDriver::rowTexts(grid, RowWithAll(grid, {kScaling}));
        const QStringList stitches = CDriver::rowTexts(grid, RowWithAll(grid, {kStitches}));
        const QString stored = PlanValue(
            d, QStringLiteral("select group_concat(concat(standard, ':', quantity, ':', receipt is not null, ':', ifnull(state, '') <> '') "
                              "order by standard separator ' ') as v from tp_detail where tplan=%1"));
        d.note(QStringLiteral("shown %1 / %2, stored %3")
                   .arg(scaling.join(QLatin1Char('|')), stitches.join(QLatin1Char('|')), stored));
        return scaling.value(0) == QStringLiteral("√") && stitches.value(kTabQuantity) == QStringLiteral("2")
               && stored.contains(kScaling + QStringLiteral(":1:1:1")) && stored.contains(kStitches + QStringLiteral(":2:0:0"));
    });
});

} // namespace
