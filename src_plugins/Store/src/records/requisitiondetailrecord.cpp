// The field dictionary of the class: columns with captions and flags.
#include "requisitiondetailrecord.h"

// Lists the columns of a requisition line; there is no price among them, only the item and the
// quantity asked for.
TABLE_FIELD_LIST &CRequisitionDetailRecord::GetFieldList()
{
    // Filled once, on the first call, then returned by reference to later callers.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("requisition"), QStringLiteral("申领单id"), 0},
        {QStringLiteral("codeid"), QStringLiteral("申领物品id"), 0},
        {QStringLiteral("name"), QStringLiteral("申领物品名称"), 0},
        {QStringLiteral("size"), QStringLiteral("规格"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
