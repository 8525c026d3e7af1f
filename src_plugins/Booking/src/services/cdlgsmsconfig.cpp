// See cdlgsmsconfig.h. An existing task keeps every old entry until all pass.
#include "cdlgsmsconfig.h"

#include "messagebox.h"

namespace {

struct KindText {
    int kind;
    const char *description;
    const char *days;   // null: the kind has no day count
};
const KindText kKinds[] = {
    {100, "预约删除提醒：当预约被删除时，会自动执行任务，发送提醒短信。", nullptr},
    {101, "预约提前提醒：在指定时刻对几天后有预约的患者发送提醒短信。", "天后的预约进行提醒（1天表示明天）"},
    {102, "预约确认短信：当预约确认时，会自动执行任务，发送提醒短信。", nullptr},
    {103, "预约未到提醒：在指定时刻对几天前的有预约但未到患者发送提醒短信。", "天前的未到预约进行提醒（1天表示昨天）"},
};

// Null for a kind outside the table, so callers test the result before they read a text.
const KindText *Find(int kind)
{
    for (const KindText &text : kKinds)
        if (text.kind == kind)
            return &text;
    return nullptr;
}

} // namespace

CDlgSmsConfig::CDlgSmsConfig(PFN_BUS_SEND busSend, SMS_TASK *task, int kind, QWidget *parent)
    : CSmsTaskDialog(busSend, task, kind, true, parent)
{
    const KindText *text = Find(kind);
    ShowTexts({QStringLiteral("预约短信任务配置"),
               QStringLiteral("模板标签说明：<PatName>病人名字   <Call>先生/女士/小朋友   <Hospital>医院名称\n"
                              "              <Tel>预约电话   <DoctorName>预约医生   <DateTime>预约时间"),
               text ? QString::fromUtf8(text->description) : QStringLiteral("短信类型"), QStringLiteral("对"),
               text && text->days ? QString::fromUtf8(text->days) : QString(), QString()});
    ShowTask();
}

// True for 101 and 103, the kinds with a day text. CheckDays and StoreDays both ask it, so for 100
// and 102 no day count is demanded and the task's parameter stays as it was.
bool CDlgSmsConfig::HasDays() const
{
    const KindText *text = Find(Kind());
    return text && text->days;
}

// A day count is a whole number of days, nothing else.
bool CDlgSmsConfig::CheckDays(const QString &days)
{
    if (!HasDays())
        return true;
    // Tests that a value is present, not that it differs from 0.
    if (FilledDays(days))
        return true;
    ShowMessageBox(QStringLiteral("请填写天数！"), windowTitle());
    return false;
}

void CDlgSmsConfig::StoreDays(const QString &days, SMS_TASK &task)
{
    // Text that gives no count would be stored as "0", so CheckDays has to pass before this runs.
    if (HasDays())
        task.parameter = QString::number(FilledDays(days).value_or(0));
}
