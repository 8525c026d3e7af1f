/*
 * Describes the columns of operlog, each with its name, caption and flags. The names must match
 * those the setters in the header pass on, such as "obj_id".
 */
#include "operlogrecord.h"

// The list is one static object handed out by reference: a change made through one record shows in
// all.
TABLE_FIELD_LIST &COperlogRecord::GetFieldList()
{
    // The server numbers the rows; the synchronisation alone marks them checked.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY | FIELD_SKIP},
        {QStringLiteral("date"), QStringLiteral("时间")},
        {QStringLiteral("client"), QStringLiteral("操作人")},
        {QStringLiteral("oper"), QStringLiteral("操作类型")},
        {QStringLiteral("obj"), QStringLiteral("目标")},
        {QStringLiteral("obj_id"), QStringLiteral("目标id")},
        {QStringLiteral("note"), QStringLiteral("备注")},
        {QStringLiteral("token"), QStringLiteral("应用标识")},
        {QStringLiteral("domain"), QStringLiteral("目标域")},
        {QStringLiteral("SynChecked"), QStringLiteral("是否检查过同步情况"), FIELD_SKIP},
        {QStringLiteral("isDeleted"), QStringLiteral("是否被删除")},
    };
    return fields;
}
