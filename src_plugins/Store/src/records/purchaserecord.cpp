// The field dictionary of the class: columns with captions and flags.
#include "purchaserecord.h"

// Lists the columns of a purchase order header. Unlike in the prescription list, the number column
// has no flag here; only section carries FIELD_SKIP.
TABLE_FIELD_LIST &CPurchaseRecord::GetFieldList()
{
    // One list serves all order objects and outlives the call, which the returned reference
    // depends on.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("number"), QStringLiteral("采购单单号"), 0},
        {QStringLiteral("claimant"), QStringLiteral("采购人id"), 0},
        {QStringLiteral("checker"), QStringLiteral("审核人ID"), 0},
        {QStringLiteral("checktime"), QStringLiteral("审核日期"), 0},
        {QStringLiteral("date"), QStringLiteral("采购日期"), 0},
        {QStringLiteral("state"), QStringLiteral("采购状态"), 0},
        {QStringLiteral("lastdate"), QStringLiteral("最后操作时间"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("sum"), QStringLiteral("总采购金额"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
