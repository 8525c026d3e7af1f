// The field dictionary of the class: columns with captions and flags.
#include "requisitionrecord.h"

// Lists the columns of a requisition header. The caption of lastdate is the check time, so the
// same column name means something else than in a purchase order.
TABLE_FIELD_LIST &CRequisitionRecord::GetFieldList()
{
    // Shared by all requisition objects and kept after the call, as the returned reference needs.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("number"), QStringLiteral("申领单单号"), 0},
        {QStringLiteral("claimant"), QStringLiteral("申领人id"), 0},
        {QStringLiteral("checker"), QStringLiteral("审核人ID"), 0},
        {QStringLiteral("date"), QStringLiteral("申领日期"), 0},
        {QStringLiteral("state"), QStringLiteral("申领状态"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("lastdate"), QStringLiteral("审核时间"), 0},
        {QStringLiteral("type"), QStringLiteral("类型"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
