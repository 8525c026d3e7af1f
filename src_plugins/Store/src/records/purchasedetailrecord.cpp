// The field dictionary of the class: columns with captions and flags.
#include "purchasedetailrecord.h"

// Lists the columns of a purchase order line with their captions; section is the one column marked
// FIELD_SKIP.
TABLE_FIELD_LIST &CPurchaseDetailRecord::GetFieldList()
{
    // The caller gets a modifiable reference to this single list, so a change made through it
    // shows up for the other objects of the class too.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("purchase"), QStringLiteral("采购单id"), 0},
        {QStringLiteral("codeid"), QStringLiteral("物品id"), 0},
        {QStringLiteral("name"), QStringLiteral("物品名称"), 0},
        {QStringLiteral("size"), QStringLiteral("规格"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("price"), QStringLiteral("单价"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
