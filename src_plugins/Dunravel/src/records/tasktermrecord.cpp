// The field dictionary of table task_term.
#include "tasktermrecord.h"

// Builds the column list of the catalogue table once, on the first call, and returns that same
// list by reference afterwards. Callers share one static object, so a change made through the
// reference stays for later records.
TABLE_FIELD_LIST &CTaskTermRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("code"), QStringLiteral("排序代码"), 0},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("class"), QStringLiteral("类别"), 0},
        {QStringLiteral("parent"), QStringLiteral("父节点"), 0},
        {QStringLiteral("period"), QStringLiteral("保修时间"), 0},
        {QStringLiteral("domain"), QStringLiteral("加工厂"), 0},
        {QStringLiteral("bShow"), QStringLiteral("是否显示"), 0},
        {QStringLiteral("price"), QStringLiteral("单价"), 0},
        {QStringLiteral("price_piece"), QStringLiteral("件单价"), 0},
    };
    return fields;
}
