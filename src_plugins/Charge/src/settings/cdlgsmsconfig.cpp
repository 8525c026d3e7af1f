// See cdlgsmsconfig.h. The tree lists each top-level category with every
// active standard of the local branch at or below it; a category's tick is
// all of its standards ticked.
#include "cdlgsmsconfig.h"

#include "chargemodule.h"
#include "chargereports.h"
#include "messagebox.h"
#include "smstaskparameter.h"
#include "ticktree.h"

#include <QGridLayout>
#include <QLabel>
#include <QSet>

namespace {

// Adds a tree of charge standards to the shared message task dialog. The constructor ticks the
// standards whose names the task already holds and then shows the task. CheckDays refuses a bad
// day count or an empty choice, StoreDays packs days and names into the task's parameter text, and
// DaysOf takes the days out again. Standards are matched by name, so one renamed since the task
// was saved opens unticked.
const char kExample[] = "举例说明：对于180天前做过洁牙的患者自动发送短信。\n"
                        "1、任务名称：180天洁牙提醒。\n"
                        "2、短信内容：<PatName>您好，您上次洁牙已有半年，欢迎再来本院检查。\n"
                        "3、自动执行时间：每天 17 ： 00\n"
                        "4、对 180 天前的收费中含有右侧勾选收费的患者自动发送短信。\n"
                        "5、收费标准：勾选【洁牙】";

} // namespace

CDlgSmsConfig::CDlgSmsConfig(CChargeModule &module, SMS_TASK *task, QWidget *parent)
    : CSmsTaskDialog(module.BusSend(), task, CChargeReports::kSmsTaskKind, false, parent)
{
    ShowTexts({QStringLiteral("收费类自动短信任务配置"),
               QStringLiteral("模板标签说明：<PatName>病人名字   <Call>先生/女士/小朋友\n"
                              "              <Hospital>医院名称  <Tel>预约电话"),
               QString(), QStringLiteral("对"), QStringLiteral("天前的收费中含有右侧勾选收费的患者自动发送短信。"),
               QString::fromUtf8(kExample)});
    // The cast is unchecked, so the base dialog must go on using a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->addWidget(new QLabel(QStringLiteral("5、收费标准"), this), 0, 2);
    m_tree = new CTickTree(this);
    m_tree->setObjectName(QStringLiteral("standards"));
    m_tree->setMinimumWidth(220);
    // Spans the rows below the heading: with 8 rows in the grid it covers rows 1 to 7.
    grid->addWidget(m_tree, 1, 2, grid->rowCount() - 1, 1);
    // A new task has no names yet, so the tree opens with nothing ticked.
    const QStringList chosen = task ? CSmsTaskParameter(task->parameter).Names() : QStringList();
    const QSet<QString> names(chosen.begin(), chosen.end());
    m_tree->FillWithStandards(module.Cache(), module.Standards().GetStandards(), true,
                              [&names](CStandardRecord &standard) {
                                  return names.contains(standard.GetName());
                              });
    // Called here and not in the base constructor, where virtual calls would not yet reach this
    // class's overrides.
    ShowTask();
}

QString CDlgSmsConfig::DaysOf(const SMS_TASK &task) const { return CSmsTaskParameter(task.parameter).Days(); }

QStringList CDlgSmsConfig::ChosenNames() const
{
    QStringList names;
    // Only leaves count, so a ticked category contributes its standards and not its own name.
    for (const QTreeWidgetItem *leaf : m_tree->TickedLeaves())
        names << leaf->text(0);
    return names;
}

// A day count that is no whole number would run the task on the wrong day.
bool CDlgSmsConfig::CheckDays(const QString &days)
{
    if (!FilledDays(days)) {
        ShowMessageBox(QStringLiteral("请填写多少天前！"), windowTitle());
        return false;
    }
    if (ChosenNames().isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择收费标准！"), windowTitle());
        return false;
    }
    return true;
}

void CDlgSmsConfig::StoreDays(const QString &days, SMS_TASK &task)
{
    // The fallback 0 merely satisfies the optional; CheckDays refuses a text without a valid
    // number.
    task.parameter = CSmsTaskParameter(QString::number(FilledDays(days).value_or(0)), ChosenNames()).Text();
}
