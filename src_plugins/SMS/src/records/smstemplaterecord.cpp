// The field dictionary of sms_template.
#include "smstemplaterecord.h"

#include "bus.h"

// The columns of a template or task row are listed once and shared by all records, and a whole
// task can be copied into a record in one call.
TABLE_FIELD_LIST &CSmsTemplateRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("text"), QStringLiteral("内容"), 0},
        {QStringLiteral("active"), QStringLiteral("是否启用"), 0},
        {QStringLiteral("parameter"), QStringLiteral("模版参数"), 0},
        {QStringLiteral("type"), QStringLiteral("模版类型"), 0},
        {QStringLiteral("time"), QStringLiteral("任务执行时间"), 0},
        {QStringLiteral("lasttime"), QStringLiteral("最后一次执行时间"), 0},
    };
    return fields;
}

// The task's kind goes into the column type, and id and last run are overwritten too, so the task
// must be filled completely beforehand.
void CSmsTemplateRecord::SetTask(const SMS_TASK &task)
{
    SetId(task.id);
    SetName(task.name);
    SetTextValue(task.text);
    SetTime(task.time);
    SetParameter(task.parameter);
    SetType(task.kind);
    SetLastTime(task.lasttime);
    SetActive(task.active);
}
