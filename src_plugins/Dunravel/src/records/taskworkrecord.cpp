// The field dictionary of table task_work.
#include "taskworkrecord.h"

// Gives the process-step record its column list, a function-local static built on the first call
// and shared by CTaskWorkRecord objects. id is the only column marked FIELD_KEY and section the
// only one marked FIELD_SKIP.
TABLE_FIELD_LIST &CTaskWorkRecord::GetFieldList()
{
    // The list is not const, so a change made by one caller is seen by later ones.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("task"), QStringLiteral("加工单ID"), 0},
        {QStringLiteral("category"), QStringLiteral("订单类型"), 0},
        {QStringLiteral("sort"), QStringLiteral("修复体"), 0},
        {QStringLiteral("Date"), QStringLiteral("日期"), 0},
        {QStringLiteral("Worker"), QStringLiteral("负责人"), 0},
        {QStringLiteral("Stage"), QStringLiteral("流程"), 0},
        {QStringLiteral("Time_begin"), QStringLiteral("开始时间"), 0},
        {QStringLiteral("quantity"), QStringLiteral("加工数量"), 0},
        {QStringLiteral("pos"), QStringLiteral("牙位"), 0},
        {QStringLiteral("color"), QStringLiteral("比色"), 0},
        {QStringLiteral("note"), QStringLiteral("流程备注"), 0},
        {QStringLiteral("images"), QStringLiteral("图像ID"), 0},
        {QStringLiteral("piece"), QStringLiteral("件数"), 0},
        {QStringLiteral("patName"), QStringLiteral("患者姓名"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
