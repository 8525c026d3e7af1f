// The field dictionary of the class: columns in table order with captions and flags.
#include "treatplanrecord.h"

TABLE_FIELD_LIST &CTreatPlanRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("治疗计划名称"), 0},
        {QStringLiteral("doctor"), QStringLiteral("主治医生"), 0},
        {QStringLiteral("counselor"), QStringLiteral("咨询师"), 0},
        {QStringLiteral("date"), QStringLiteral("创建日期"), 0},
        {QStringLiteral("patient"), QStringLiteral("所属患者"), 0},
        {QStringLiteral("state"), QStringLiteral("治疗计划状态"), 0},
        {QStringLiteral("remark"), QStringLiteral("备注"), 0},
        {QStringLiteral("type"), QStringLiteral("治疗计划分类"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}

const QStringList &CTreatPlanRecord::WorkerColumns()
{
    static const QStringList columns{QStringLiteral("doctor"), QStringLiteral("counselor")};
    return columns;
}
